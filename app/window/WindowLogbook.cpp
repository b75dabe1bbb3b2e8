#include "WindowLogbook.h"

#include "PortIdentity.h"
#include "TransferRecord.h"
#include "WindowNotices.h"

#include <QSocketNotifier>
#include <QStatusBar>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

WindowLogbook::WindowLogbook(QStatusBar& status, const QString& path)
    : QObject(&status), m_status(status)
{
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd >= 0) {
        m_wake = new QSocketNotifier(m_wakeFd, QSocketNotifier::Read, this);
        connect(m_wake, &QSocketNotifier::activated, this, [this] {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto got = ::read(m_wakeFd, &count, sizeof count);
            showPending();
        });
    }
    // On the window's thread, before the queue's thread records.
    Logbook::loadDriver();
    setPath(path);
}

WindowLogbook::~WindowLogbook()
{
    // The queue's thread ends first: its last words still find the lock and the eventfd.
    m_queue.reset();
    delete m_wake;
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

template <typename Change> void WindowLogbook::handOver(Change change)
{
    {
        const std::lock_guard lock(m_mutex);
        change(m_pending);
    }
    if (m_wakeFd < 0)
        return; // said no more, as with no window
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto put = ::write(m_wakeFd, &one, sizeof one);
}

void WindowLogbook::showPending()
{
    Pending pending;
    {
        const std::lock_guard lock(m_mutex);
        pending = std::exchange(m_pending, Pending());
    }
    if (pending.status)
        m_status.showMessage(*pending.status);
    if (m_notices && pending.kept)
        m_notices->setKept(*pending.kept);
    if (m_notices && pending.drift)
        m_notices->setDrift(*pending.drift);
}

void WindowLogbook::handDrift(const QString& text)
{
    handOver([&text](Pending& pending) { pending.drift = text; });
}

void WindowLogbook::setPath(const QString& path)
{
    m_queue.reset();
    Logbook logbook(path);
    logbook.setIdentities(PortIdentity::fromBook());
    m_queue = std::make_unique<LogbookQueue>(logbook, [this](const Logbook::Status& status) {
        // On the queue's thread: the status bar and the notice are the window's.
        const QString text = m_said.text(status);
        if (!text.isEmpty())
            handOver([&text](Pending& pending) { pending.status = text; });
        // Said for as long as anything waits, gone once the logbook took it.
        const QString kept = status.kind == Logbook::Status::Kind::Kept
                                 ? tr("Not in the logbook yet: %1 Tried again every few seconds.")
                                       .arg(status.message)
                                 : QString();
        if (status.kind == Logbook::Status::Kind::Kept || !status.failed())
            handOver([&kept](Pending& pending) { pending.kept = kept; });
    });
}

void WindowLogbook::recordTransfer(const TransferResult& result, const QString& station,
                                   const QString& port, const ParameterSet& set,
                                   const QString& said, qint64 timeMs, bool untilRecorded)
{
    LogEntry entry = TransferRecord::entry(LogFrontEnd::Window, result, station, port, set, said);
    entry.timeMs = timeMs;
    m_queue->record(entry);
    if (untilRecorded)
        m_queue->waitUntilRecorded();
}

void WindowLogbook::recordFile(QLatin1String operation, const QString& path, bool succeeded,
                               const QString& message, const ParameterSet& set)
{
    LogEntry entry;
    entry.frontEnd = LogFrontEnd::Window;
    entry.operation = operation;
    entry.file = path;
    entry.outcome = succeeded ? LogOutcome::Ok : LogOutcome::FileError;
    entry.message = message;
    entry.said = QStringList(); // the operation and the outcome say it
    if (succeeded)
        entry.set = set;
    m_queue->record(entry);
}
