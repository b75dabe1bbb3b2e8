#pragma once

#include "Logbook.h"

#include <QHash>
#include <QList>
#include <deque>
#include <optional>

// One line of a history: an entry, or reads that found their station unchanged, one after
// the other, folded into one (the newest of them, their count and the time of the oldest).
struct HistoryLine
{
    Logbook::Listed newest;
    qint64 count = 1;
    qint64 oldestMs = 0;
    std::optional<qint64> oldestBack; // the oldest's N of NAME@-N
    bool folded = false;              // reads that changed nothing, count of them
};
Q_DECLARE_TYPEINFO(HistoryLine, Q_RELOCATABLE_TYPE);

// Turns a history's entries (newest first) into its lines, for the window and nuvctl alike.
// A folded line stands where its newest read stands; the lines after it wait until it is
// complete, at most MaxWaiting of them: then it ends there and the reads older go on in a
// new one, so memory stays flat however long a station stays unchanged.
class HistoryFolding
{
public:
    enum class Reads
    {
        All,     // every read a line of its own
        Folded,  // reads that found the station unchanged folded
        Changes, // only what changed a station: no unchanged reads, no failed reads
    };
    static constexpr qsizetype MaxWaiting = 1000;

    explicit HistoryFolding(Reads reads = Reads::Folded) : m_reads(reads) {}

    // Whether an entry changed nothing: a read that found its station's set as before.
    static bool unchangedRead(const Logbook::Listed& listed);

    // The next entry, older than the ones before.
    void take(Logbook::Listed&& listed);
    // The history ended: every line is complete.
    void finish();
    // The lines complete so far, in order; each once.
    QList<HistoryLine> takeReady();
    bool hasReady() const { return !m_lines.empty() && !isOpen(0); }

private:
    bool isOpen(qsizetype position) const;
    void close(const QString& key);

    Reads m_reads;
    std::deque<HistoryLine> m_lines; // from the oldest line not yet taken
    qint64 m_taken = 0;              // lines taken before m_lines.front()
    QHash<QString, qint64> m_open;   // station: its folded line still growing (its number)
};
