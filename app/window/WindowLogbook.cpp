#include "WindowLogbook.h"

#include "PortIdentity.h"
#include "TransferRecord.h"
#include "WindowNotices.h"

#include <QStatusBar>

WindowLogbook::WindowLogbook(QStatusBar& status, const QString& path)
    : QObject(&status), m_status(status)
{
    // On the window's thread, before the queue's thread records.
    Logbook::loadDriver();
    setPath(path);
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
            QMetaObject::invokeMethod(
                this, [this, text] { m_status.showMessage(text); }, Qt::QueuedConnection);
        // Said for as long as anything waits, gone once the logbook took it.
        const QString kept = status.kind == Logbook::Status::Kind::Kept
                                 ? tr("Not in the logbook yet: %1 Tried again every few seconds.")
                                       .arg(status.message)
                                 : QString();
        if (status.kind == Logbook::Status::Kind::Kept || !status.failed())
            QMetaObject::invokeMethod(
                this,
                [this, kept] {
                    if (m_notices)
                        m_notices->setKept(kept);
                },
                Qt::QueuedConnection);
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
