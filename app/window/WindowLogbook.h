#pragma once

#include "LogbookQueue.h"
#include "ParameterSet.h"
#include "SaidOnce.h"
#include "TransferResult.h"

#include <QLatin1String>
#include <QObject>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

class QSocketNotifier;
class QStatusBar;
class WindowNotices;

// What the window keeps in the logbook: every transfer with a station and every load and
// save of a parameter file, recorded off the window's thread so no disk or other program's
// write holds up the window. A logbook it cannot write is said once, in the status bar; the
// operation it records has gone on regardless. While entries wait on this PC because the
// logbook cannot take them now, the window's notice says so until they are recorded.
class WindowLogbook : public QObject
{
    Q_OBJECT

public:
    WindowLogbook(QStatusBar& status, const QString& path);
    ~WindowLogbook() override;

    // Records into the logbook at path from now on; what the former one still had to record
    // is recorded first.
    void setPath(const QString& path);
    LogbookQueue& queue() { return *m_queue; }

    // Where the window says that entries wait on this PC; none unless set.
    void setNotices(WindowNotices* notices) { m_notices = notices; }

    // A transfer that ended as result at timeMs (the device's moment, not the one the
    // operator closed its message box). set: what the transfer's set then holds. said: what
    // the operator was told when the result has no words of its own (a clock set).
    // untilRecorded: returns once the logbook has it (or keeps it on this PC); only off the
    // window's thread (the transfer's worker, before the result's box). Any thread may call.
    void recordTransfer(const TransferResult& result, const QString& station, const QString& port,
                        const ParameterSet& set, const QString& said, qint64 timeMs,
                        bool untilRecorded = false);
    // A load or a save of a parameter file; set: what the file now holds, when it succeeded.
    void recordFile(QLatin1String operation, const QString& path, bool succeeded,
                    const QString& message, const ParameterSet& set);
    // What the notice says of the station just read; any thread may call, the window's
    // thread shows it.
    void handDrift(const QString& text);

private:
    // What another thread has for the window's thread, shown there.
    struct Pending
    {
        std::optional<QString> status;
        std::optional<QString> kept;
        std::optional<QString> drift;
    };
    // Any thread: hands over under the lock and wakes the window's thread through an eventfd
    // of our own, so no other thread posts into Qt's event queue (whose lock the thread
    // checker cannot see) and nothing is posted to a window that is going.
    template <typename Change> void handOver(Change change);
    void showPending();

    QStatusBar& m_status;
    WindowNotices* m_notices = nullptr;
    SaidOnce m_said;
    std::mutex m_mutex;
    Pending m_pending;
    int m_wakeFd = -1;
    QSocketNotifier* m_wake = nullptr;
    // Last, so it goes first: entries still waiting are recorded while the rest is there.
    std::unique_ptr<LogbookQueue> m_queue;
};
