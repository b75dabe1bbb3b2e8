#include "LogListing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>
#include <algorithm>

LogListing::LogListing(QTextStream& out)
    : m_out(out), m_firstSet(tr("first set")), m_noChange(tr("no change")),
      m_changed(tr("changed: %1")), m_damaged(tr("DAMAGED, never used: %1")),
      m_wentBack(tr("(the PC's clock went back) "))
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
    const QString time = e.timeText();
    QString what;
    if (!e.damage.isEmpty()) {
        what = m_damaged.arg(e.damage);
    } else if (e.isStationSet()) {
        what = !record.changed             ? m_firstSet
               : record.changed->isEmpty() ? m_noChange
                                           : m_changed.arg(record.changed->join(u", "));
    } else {
        what = e.message;
        if (what.contains(u'\n')) // one line an entry
            what.replace(u'\n', u' ');
    }
    if (record.clockWentBack)
        what.prepend(m_wentBack);
    const QString& name = !e.station.isEmpty() ? e.station : !e.port.isEmpty() ? e.port : e.file;
    const QStringView tab(u"\t");
    const QStringView parts[] = {time,       tab, name,   tab,  e.operation, tab, e.outcome, tab,
                                 e.frontEnd, tab, e.user, u"@", e.host,      tab, what,      u"\n"};
    // Copied into one buffer kept from line to line: a long listing spends its time here.
    qsizetype size = 0;
    for (const QStringView part : parts)
        size += part.size();
    m_line.resize(size);
    QChar* out = m_line.data();
    for (const QStringView part : parts) {
        std::copy(part.begin(), part.end(), out);
        out += part.size();
    }
    m_out << m_line;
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
    // Only where they apply, so the usual entry keeps its keys.
    if (!e.damage.isEmpty())
        object.insert(QStringLiteral("damaged"), e.damage);
    if (record.clockWentBack)
        object.insert(QStringLiteral("clock_went_back"), true);
    return object;
}
