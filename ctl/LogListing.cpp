#include "LogListing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

LogListing::LogListing(QTextStream& out)
    : m_out(out), m_firstSet(tr("first set")), m_noChange(tr("no change")),
      m_changed(tr("changed: %1"))
{
}

Logbook::Status LogListing::print(const Logbook& logbook, const Logbook::Filter& filter,
                                  bool asJson)
{
    if (!asJson) {
        const Logbook::Status status =
            logbook.visit(filter, [this](Logbook::Record&& record) { line(record); });
        m_out << Qt::flush;
        return status;
    }
    // One object a line, so the array grows as it is read, like the lines.
    bool first = true;
    m_out << '[';
    const Logbook::Status status = logbook.visit(filter, [&](Logbook::Record&& record) {
        m_out << (first ? "\n" : ",\n")
              << QJsonDocument(json(record)).toJson(QJsonDocument::Compact);
        first = false;
    });
    m_out << (first ? "]\n" : "\n]\n") << Qt::flush;
    return status;
}

void LogListing::line(const Logbook::Record& record)
{
    const LogEntry& e = record.entry;
    QString& text = m_line;
    text.clear();
    text += e.timeText();
    text += u'\t';
    text += e.subject().isEmpty() ? e.file : e.subject();
    text += u'\t';
    text += e.operation;
    text += u'\t';
    text += e.outcome;
    text += u'\t';
    text += e.frontEnd;
    text += u'\t';
    text += e.user;
    text += u'@';
    text += e.host;
    text += u'\t';
    if (e.isStationSet()) {
        if (!record.changed)
            text += m_firstSet;
        else if (record.changed->isEmpty())
            text += m_noChange;
        else
            text += m_changed.arg(record.changed->join(QStringLiteral(", ")));
    } else {
        QString message = e.message;
        message.replace(u'\n', u' ');
        text += message;
    }
    text += u'\n';
    m_out << text;
}

QJsonObject LogListing::json(const Logbook::Record& record)
{
    const LogEntry& e = record.entry;
    QJsonObject object{
        {QStringLiteral("time"), e.timeText()},     {QStringLiteral("host"), e.host},
        {QStringLiteral("user"), e.user},           {QStringLiteral("front_end"), e.frontEnd},
        {QStringLiteral("operation"), e.operation}, {QStringLiteral("station"), e.station},
        {QStringLiteral("port"), e.port},           {QStringLiteral("file"), e.file},
        {QStringLiteral("outcome"), e.outcome},     {QStringLiteral("message"), e.message},
    };
    object.insert(QStringLiteral("bytes"),
                  e.set ? QJsonValue(QString::fromLatin1(
                              QByteArray(reinterpret_cast<const char*>(e.set->data()),
                                         qsizetype(e.set->size()))
                                  .toHex()))
                        : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("changed"),
                  record.changed ? QJsonValue(QJsonArray::fromStringList(*record.changed))
                                 : QJsonValue(QJsonValue::Null));
    return object;
}
