#include "HistoryModel.h"

#include "LogWords.h"
#include "LogbookSession.h"
#include "ParameterFieldTable.h"

#include <QPromise>
#include <QThreadPool>
#include <memory>

namespace {

// The first batch fills a screen quickly; later ones read more at a time.
constexpr qsizetype FirstLines = 60;
constexpr qsizetype MoreLines = 400;
constexpr int FirstPage = 80;
constexpr int MorePage = 500;

QString fieldValue(const ParameterSet& set, std::size_t index)
{
    const ParameterFieldEntry& field = ParameterFieldTable::entries()[index];
    const QString unit = QString::fromLatin1(field.unit);
    const QString value = ParameterFieldTable::valueText(field, set);
    return unit.isEmpty() ? value : value + u' ' + unit;
}

QString reservedValue(const ParameterSet& set, std::size_t position)
{
    return QStringLiteral("%1").arg(set[position], 2, 16, QLatin1Char('0'));
}

// "2026-03-01 12:00:05", as the logbook keeps it (UTC).
QString timeText(qint64 ms)
{
    LogEntry entry;
    entry.timeMs = ms;
    return entry.timeText().left(19).replace(u'T', u' ');
}

QString backText(const std::optional<qint64>& back)
{
    return back ? QStringLiteral("-%1").arg(*back) : QString();
}

} // namespace

HistoryModel::HistoryModel(Logbook logbook, QObject* parent)
    : QAbstractTableModel(parent), m_logbook(std::move(logbook))
{
    connect(&m_watcher, &QFutureWatcher<Batch>::finished, this, &HistoryModel::take);
}

HistoryModel::~HistoryModel()
{
    // A batch still being read ends on its own and is dropped.
    m_watcher.disconnect(this);
}

const QList<HistoryModel::Field>& HistoryModel::fields()
{
    static const QList<Field> rows = [] {
        QList<Field> list;
        const auto entries = ParameterFieldTable::entries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            list.append({QString::fromLatin1(entries[i].name), fieldValue, i});
        for (const std::size_t position : ParameterFieldTable::reservedPositions())
            list.append({QStringLiteral("reserved %1").arg(position), reservedValue, position});
        return list;
    }();
    return rows;
}

void HistoryModel::select(const Logbook::Selection& selection, HistoryFolding::Reads reads)
{
    beginResetModel();
    m_selection = selection;
    m_folding = HistoryFolding(reads);
    m_cursor = {};
    m_lines.clear();
    m_rowsRead = 0;
    m_status = {};
    ++m_generation; // a batch of the selection before is dropped
    m_pending = false;
    endResetModel();
    fetchMore({});
}

int HistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString HistoryModel::changes(const Logbook::Listed& listed)
{
    const Logbook::Record& record = listed.record;
    if (!record.changed)
        return tr("first set");
    if (record.changed->isEmpty())
        return tr("no change");
    QStringList parts;
    for (const QString& name : *record.changed) {
        for (const Field& field : fields()) {
            if (field.name != name)
                continue;
            parts << tr("%1 %2 → %3")
                         .arg(name, field.value(*listed.before, field.index),
                              field.value(*record.entry.set, field.index));
            break;
        }
    }
    return parts.join(QStringLiteral(", "));
}

QString HistoryModel::text(const HistoryLine& line, int column)
{
    const LogEntry& e = line.newest.record.entry;
    switch (column) {
    case IndexColumn:
        if (line.count > 1 && line.oldestBack != line.newest.back)
            return tr("%1 … %2").arg(backText(line.newest.back), backText(line.oldestBack));
        return backText(line.newest.back);
    case TimeColumn:
        return line.newest.record.clockWentBack
                   ? tr("%1 (the PC's clock went back)").arg(timeText(e.timeMs))
                   : timeText(e.timeMs);
    case OperationColumn:
        return LogWords::operation(e.operation);
    case OutcomeColumn:
        return LogWords::outcome(e.outcome);
    case ChangedColumn:
        if (!e.damage.isEmpty())
            return tr("Damaged, never used: %1").arg(e.damage);
        if (line.folded)
            return line.count == 1 ? tr("no change")
                                   : tr("no change in %1 reads since %2")
                                         .arg(line.count)
                                         .arg(timeText(line.oldestMs));
        if (e.isStationSet())
            return changes(line.newest);
        return LogWords::text(e).replace(u'\n', u' ');
    default:
        return {};
    }
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const HistoryLine& line = m_lines[index.row()];
    const LogEntry& e = line.newest.record.entry;
    switch (role) {
    case Qt::DisplayRole:
        return text(line, index.column());
    case Qt::ToolTipRole: {
        QStringList lines;
        if (index.column() == ChangedColumn || index.column() == OutcomeColumn)
            lines << text(line, ChangedColumn);
        if (e.isStationSet() && index.column() != ChangedColumn)
            lines << LogWords::text(e);
        lines << tr("%1 by %2 on %3, port %4")
                     .arg(e.frontEnd, e.user.isEmpty() ? tr("unknown") : e.user,
                          e.host.isEmpty() ? tr("unknown") : e.host, e.port);
        return lines.join(u'\n');
    }
    case Qt::AccessibleTextRole:
        return text(line, index.column());
    case Qt::TextAlignmentRole:
        return index.column() == IndexColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                             : QVariant();
    default:
        return {};
    }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case IndexColumn:
        return tr("@");
    case TimeColumn:
        return tr("Time (UTC)");
    case OperationColumn:
        return tr("Kind");
    case OutcomeColumn:
        return tr("Outcome");
    case ChangedColumn:
        return tr("What changed");
    default:
        return {};
    }
}

bool HistoryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_cursor.end && !m_pending;
}

HistoryModel::Batch HistoryModel::read(const Logbook& logbook, const Logbook::Selection& selection,
                                       Batch batch, qsizetype wanted)
{
    const int pageSize = batch.cursor.subjects.isEmpty() ? FirstPage : MorePage;
    // The batch's pages over one connection, opened and closed on this thread of the pool.
    LogbookSession session;
    while (batch.lines.size() < wanted && !batch.cursor.end) {
        Logbook::Page page = logbook.newest(selection, batch.cursor, pageSize, session);
        batch.rowsRead += page.rowsRead;
        if (page.status.kind != Logbook::Status::Kind::Done)
            batch.status = page.status;
        batch.cursor = page.next;
        for (Logbook::Listed& listed : page.entries)
            batch.folding.take(std::move(listed));
        if (batch.cursor.end || page.status.failed()) {
            batch.cursor.end = true;
            batch.folding.finish();
        }
        batch.lines.append(batch.folding.takeReady());
    }
    return batch;
}

void HistoryModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    Batch batch;
    batch.cursor = m_cursor;
    batch.folding = m_folding;
    batch.generation = m_generation;
    const qsizetype wanted = m_lines.isEmpty() ? FirstLines : MoreLines;
    m_pending = true;
    auto promise = std::make_shared<QPromise<Batch>>();
    m_watcher.setFuture(promise->future());
    promise->start();
    // The task has copies of all it uses: the dialog may close before it ends.
    QThreadPool::globalInstance()->start([promise, logbook = m_logbook, selection = m_selection,
                                          batch = std::move(batch), wanted]() mutable {
        promise->addResult(read(logbook, selection, std::move(batch), wanted));
        promise->finish();
    });
}

void HistoryModel::take()
{
    const QFuture<Batch> future = m_watcher.future();
    if (future.resultCount() == 0)
        return;
    Batch batch = future.result();
    if (batch.generation != m_generation)
        return;
    m_pending = false;
    m_cursor = batch.cursor;
    m_folding = std::move(batch.folding);
    m_rowsRead += batch.rowsRead;
    if (batch.status.kind != Logbook::Status::Kind::Done)
        m_status = batch.status;
    if (!batch.lines.isEmpty()) {
        beginInsertRows({}, int(m_lines.size()), int(m_lines.size() + batch.lines.size() - 1));
        m_lines.append(std::move(batch.lines));
        endInsertRows();
    }
    emit fetched();
}
