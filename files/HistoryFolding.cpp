#include "HistoryFolding.h"

namespace {

QString keyOf(const LogEntry& entry)
{
    return entry.station.isEmpty() ? u'\x01' + entry.port : entry.station;
}

// What changed nothing that a station holds: a read that failed or was stopped, a clock set
// or a write stopped before anything went out.
bool changedNothing(const LogEntry& entry)
{
    if (entry.outcome == LogOutcome::StoppedNothingSent)
        return true;
    return entry.operation == LogOperation::Read && entry.outcome != LogOutcome::Ok;
}

} // namespace

bool HistoryFolding::unchangedRead(const Logbook::Listed& listed)
{
    const Logbook::Record& record = listed.record;
    return record.entry.operation == LogOperation::Read && record.entry.isStationSet() &&
           record.changed && record.changed->isEmpty();
}

bool HistoryFolding::isOpen(qsizetype position) const
{
    const HistoryLine& line = m_lines[std::size_t(position)];
    if (!line.folded)
        return false;
    const auto open = m_open.constFind(keyOf(line.newest.record.entry));
    return open != m_open.constEnd() && *open == m_taken + position;
}

void HistoryFolding::close(const QString& key)
{
    m_open.remove(key);
}

void HistoryFolding::take(Logbook::Listed&& listed)
{
    const LogEntry& entry = listed.record.entry;
    const bool unchanged = unchangedRead(listed);
    if (m_reads == Reads::Changes && (unchanged || changedNothing(entry)))
        return;
    const QString key = keyOf(entry);
    if (m_reads == Reads::Folded && unchanged) {
        // A read whose time says the PC's clock went back begins a line of its own, so that
        // the line shows it.
        const auto open = m_open.constFind(key);
        if (open != m_open.constEnd() && !listed.record.clockWentBack) {
            HistoryLine& line = m_lines[std::size_t(*open - m_taken)];
            ++line.count;
            line.oldestMs = entry.timeMs;
            line.oldestBack = listed.back;
            return;
        }
        HistoryLine line{std::move(listed), 1, 0, std::nullopt, true};
        line.oldestMs = line.newest.record.entry.timeMs;
        line.oldestBack = line.newest.back;
        m_open.insert(key, m_taken + qint64(m_lines.size()));
        m_lines.push_back(std::move(line));
    } else {
        close(key);
        HistoryLine line{std::move(listed), 1, 0, std::nullopt, false};
        line.oldestMs = line.newest.record.entry.timeMs;
        line.oldestBack = line.newest.back;
        m_lines.push_back(std::move(line));
    }
    // Lines waiting for a long run of unchanged reads: that run ends here.
    if (qsizetype(m_lines.size()) > MaxWaiting && isOpen(0))
        close(keyOf(m_lines.front().newest.record.entry));
}

void HistoryFolding::finish()
{
    m_open.clear();
}

QList<HistoryLine> HistoryFolding::takeReady()
{
    QList<HistoryLine> ready;
    ready.reserve(qsizetype(m_lines.size()));
    while (!m_lines.empty() && !isOpen(0)) {
        ready.append(std::move(m_lines.front()));
        m_lines.pop_front();
        ++m_taken;
    }
    return ready;
}
