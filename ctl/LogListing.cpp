#include "LogListing.h"

#include "ChangedFields.h"
#include "LogWords.h"
#include "LogbookSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>
#include <algorithm>

namespace {

// Entries a page: the first few, so the first lines come at once; then enough that what a page
// costs besides its entries (a lookup for each station on it) is little, few enough to keep
// memory flat. Until the first line is out the pages grow from the first by doubling: a fold
// of unchanged reads may need many entries before it closes, and a server's entry costs ten
// times a file's.
constexpr int FirstPage = 200;
constexpr int PageSize = 4000;

QString hex(const ParameterSet& set)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(set.data()), qsizetype(set.size())).toHex());
}

QString timeOf(qint64 ms)
{
    LogEntry entry;
    entry.timeMs = ms;
    return entry.timeText();
}

QString indexText(const HistoryLine& line)
{
    if (!line.newest.back)
        return {};
    const QString newest = QStringLiteral("@-%1").arg(*line.newest.back);
    if (line.count > 1 && line.oldestBack && line.oldestBack != line.newest.back)
        return newest + QStringLiteral("..-%1").arg(*line.oldestBack);
    return newest;
}

QString changes(const Logbook::Listed& listed)
{
    QStringList parts;
    for (const QString& name : *listed.record.changed)
        parts << QStringLiteral("%1 %2 -> %3")
                     .arg(name, fieldValueText(name, *listed.before),
                          fieldValueText(name, *listed.record.entry.set));
    return parts.join(u", ");
}

} // namespace

LogListing::LogListing(QTextStream& out)
    : m_out(out), m_firstSet(tr("first set")), m_noChange(tr("no change")),
      m_changed(tr("changed: %1")), m_damaged(tr("DAMAGED, never used: %1")),
      m_wentBack(tr("(the PC's clock went back) "))
{
}

Logbook::Status LogListing::print(const Logbook& logbook, const Logbook::Selection& selection,
                                  const Options& options)
{
    m_rowsRead = 0;
    HistoryFolding folding(options.reads);
    // All pages over one connection: opening one costs more than reading a page.
    LogbookSession session;
    Logbook::Cursor cursor;
    Logbook::Status status;
    qint64 printed = 0;
    bool first = true;
    if (options.json)
        m_out << '[';
    const auto wanted = [&] { return !options.newest || printed < *options.newest; };
    for (const LogEntry& entry : options.waiting) {
        if (!wanted())
            break;
        // Only what changed a station: a failed read changed nothing.
        if (options.reads == HistoryFolding::Reads::Changes &&
            entry.operation == LogOperation::Read && entry.outcome != LogOutcome::Ok)
            continue;
        if (options.json) {
            HistoryLine waiting;
            waiting.newest.record.entry = entry;
            waiting.oldestMs = entry.timeMs;
            QJsonObject object = json(waiting);
            object.insert(QStringLiteral("not_yet_sent"), true);
            m_out << (first ? "\n" : ",\n") << QJsonDocument(object).toJson(QJsonDocument::Compact);
            first = false;
        } else {
            waitingLine(entry, options.waitingMark);
        }
        ++printed;
    }
    int growing = FirstPage;
    while (wanted() && !cursor.end) {
        // With -n, no more than the lines still to print (and one to see where a fold ends).
        const int most = printed == 0 ? growing : PageSize;
        growing = std::min(growing * 2, PageSize);
        const int size =
            options.newest ? int(std::clamp<qint64>(*options.newest - printed + 1, 2, most)) : most;
        Logbook::Page page = logbook.newest(selection, cursor, size, session);
        m_rowsRead += page.rowsRead;
        if (page.status.kind != Logbook::Status::Kind::Done)
            status = page.status;
        if (page.status.failed())
            break;
        cursor = page.next;
        for (Logbook::Listed& listed : page.entries)
            folding.take(std::move(listed));
        if (cursor.end)
            folding.finish();
        for (const HistoryLine& ready : folding.takeReady()) {
            if (!wanted())
                break;
            if (options.json) {
                m_out << (first ? "\n" : ",\n")
                      << QJsonDocument(json(ready)).toJson(QJsonDocument::Compact);
                first = false;
            } else {
                line(ready, options.fields);
            }
            ++printed;
        }
        m_out.flush();
    }
    if (options.json)
        m_out << (first ? "]\n" : "\n]\n");
    m_out << Qt::flush;
    return status;
}

void LogListing::line(const HistoryLine& line, bool fields)
{
    const Logbook::Record& record = line.newest.record;
    const LogEntry& e = record.entry;
    QString what;
    if (!e.damage.isEmpty()) {
        what = m_damaged.arg(e.damage);
    } else if (line.folded && line.count > 1) {
        what = tr("no change in %1 reads since %2").arg(line.count).arg(timeOf(line.oldestMs));
    } else if (e.isStationSet()) {
        what = !record.changed             ? m_firstSet
               : record.changed->isEmpty() ? m_noChange
               : fields                    ? changes(line.newest)
                                           : m_changed.arg(record.changed->join(u", "));
    } else {
        what = LogWords::text(e);
        if (what.contains(u'\n')) // one line an entry
            what.replace(u'\n', u' ');
    }
    if (record.clockWentBack)
        what.prepend(m_wentBack);
    write(e, indexText(line), what);
}

void LogListing::waitingLine(const LogEntry& e, const QString& mark)
{
    QString what = mark;
    if (!e.isStationSet()) {
        QString words = LogWords::text(e);
        words.replace(u'\n', u' ');
        if (!words.isEmpty())
            what += QStringLiteral(": ") + words;
    }
    write(e, QString(), what);
}

void LogListing::write(const LogEntry& e, const QString& index, const QString& what)
{
    const QString time = e.timeText();
    const QString& name = !e.station.isEmpty() ? e.station : !e.port.isEmpty() ? e.port : e.file;
    const QStringView tab(u"\t");
    const QStringView parts[] = {time,        tab,  name,      tab, index,      tab,
                                 e.operation, tab,  e.outcome, tab, e.frontEnd, tab,
                                 e.user,      u"@", e.host,    tab, what,       u"\n"};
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

QJsonObject LogListing::json(const HistoryLine& line)
{
    const Logbook::Record& record = line.newest.record;
    const LogEntry& e = record.entry;
    QJsonObject object{
        {QStringLiteral("time"), e.timeText()},     {QStringLiteral("host"), e.host},
        {QStringLiteral("user"), e.user},           {QStringLiteral("front_end"), e.frontEnd},
        {QStringLiteral("operation"), e.operation}, {QStringLiteral("station"), e.station},
        {QStringLiteral("port"), e.port},           {QStringLiteral("file"), e.file},
        {QStringLiteral("outcome"), e.outcome},     {QStringLiteral("message"), LogWords::text(e)},
        {QStringLiteral("count"), line.count},
    };
    object.insert(QStringLiteral("bytes"), e.set ? QJsonValue(hex(*e.set)) : QJsonValue());
    object.insert(QStringLiteral("changed"),
                  record.changed ? QJsonValue(QJsonArray::fromStringList(*record.changed))
                                 : QJsonValue());
    object.insert(QStringLiteral("index"),
                  line.newest.back ? QJsonValue(*line.newest.back) : QJsonValue());
    object.insert(QStringLiteral("oldest_time"), timeOf(line.oldestMs));
    QJsonValue values;
    if (record.changed && line.newest.before) {
        QJsonArray list;
        for (const QString& name : *record.changed)
            list.append(QJsonObject{
                {QStringLiteral("field"), name},
                {QStringLiteral("old"), fieldValueText(name, *line.newest.before)},
                {QStringLiteral("new"), fieldValueText(name, *e.set)},
            });
        values = list;
    }
    object.insert(QStringLiteral("changes"), values);
    // Only where they apply, so the usual entry keeps its keys.
    if (!e.damage.isEmpty())
        object.insert(QStringLiteral("damaged"), e.damage);
    if (record.clockWentBack)
        object.insert(QStringLiteral("clock_went_back"), true);
    return object;
}
