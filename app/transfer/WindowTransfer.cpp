#include "WindowTransfer.h"

#include "ActionsOff.h"
#include "DeviceTransfers.h"
#include "ForwardingOperationUi.h"
#include "NuvLink.h"
#include "PostponedStop.h"
#include "Resource.h"
#include "TransferRunner.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSessionManager>
#include <QStatusBar>
#include <cstdio>
#include <exception>
#include <utility>

namespace {

void toStandardError(const QString& line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

// The worker's way to the window: the transfer's result is recorded, on the worker, before
// its message goes to the window, so an entry exists before the operator sees the box and
// whatever becomes of the program while it is open.
class RecordBeforeMessage : public OperationUi
{
public:
    RecordBeforeMessage(OperationUi& window, std::function<void(TransferMessage)> record)
        : m_window(window), m_record(std::move(record))
    {
    }
    void setBusyCursor(bool busy) override { m_window.setBusyCursor(busy); }
    void setGauge(int value) override { m_window.setGauge(value); }
    void showMessage(TransferMessage message) override
    {
        m_record(message);
        m_window.showMessage(message);
    }
    void parameterSetToForm() override { m_window.parameterSetToForm(); }
    void formToParameterSet() override { m_window.formToParameterSet(); }
    bool stopRequested() override { return m_window.stopRequested(); }
    bool stopBeforeSending() override { return m_window.stopBeforeSending(); }

private:
    OperationUi& m_window;
    std::function<void(TransferMessage)> m_record;
};

} // namespace

WindowTransfer::WindowTransfer(Window window)
    : m_window(std::move(window)),
      m_forwarding(std::make_unique<ForwardingOperationUi>(*this, *this)),
      m_runner(new TransferRunner(m_window.widget)), m_postponedStop(new PostponedStop(this))
{
    connect(m_postponedStop, &PostponedStop::postponed, this, [this] {
        m_stopBeforeSending.store(true);
        m_window.statusBar.showMessage(m_postponedStop->exitSignal() ? Resource::ExitPostponed
                                                                     : Resource::CloseRefused);
    });
    connectSessionManager();
}

WindowTransfer::~WindowTransfer() = default;

bool WindowTransfer::running() const
{
    return m_runner->running();
}

TransferResult WindowTransfer::run(const QString& port, TransferResult::Operation kind,
                                   const DeviceOperation& operation, const Record& record)
{
    if (running())
        return {kind, TransferResult::End::StoppedBeforeSending, {}};
    TransferResult result{kind};
    m_endedMs = 0;
    {
        const ActionsOff off(m_window.buttons, m_window.actions);
        m_postponedStop->hold(true);
        m_stopBeforeSending.store(false);
        const auto release = qScopeGuard([this] {
            m_postponedStop->hold(false);
            m_stopBeforeSending.store(false);
        });

        // The transfer's own copies, taken here: the worker touches neither the window's set
        // nor its link (the port selector may change the window's port meanwhile). Its set
        // goes back to the window's set whenever the window's thread meets the transfer and
        // once more when it has ended, also after a link error.
        ParameterSet set = m_window.set;
        // Once, by whichever thread comes first: the worker before the result's box, else
        // this thread once the transfer has ended.
        std::atomic_bool recorded{false};
        const auto recordOnce = [&](const TransferResult& end, qint64 endedMs, bool onWorker) {
            if (record && !recorded.exchange(true))
                record(end, set, endedMs, onWorker);
        };
        RecordBeforeMessage recording(*m_forwarding, [&](TransferMessage answer) {
            // On the worker, which alone touches set while it runs.
            recordOnce(TransferResult::answered(kind, answer), QDateTime::currentMSecsSinceEpoch(),
                       true);
        });
        NuvLink link(port);
        try {
            result = TransferResult::of(kind, [&] {
                m_transferSet = &set;
                const auto handBack = qScopeGuard([&] {
                    m_transferSet = nullptr;
                    m_window.set = set;
                });
                // The worker reaches the window only through m_forwarding, which hands every
                // call back to this thread.
                DeviceTransfers transfers(link, set, recording, *m_pacer);
                std::optional<TransferMessage> answer;
                m_runner->run([&] { answer = operation(transfers); });
                return answer ? TransferResult::answered(kind, *answer) : TransferResult{kind};
            });
        } catch (const std::exception& error) {
            // Not the link's: shown the same way, on the error display.
            result = {kind, TransferResult::End::LinkError, QString::fromLocal8Bit(error.what())};
        } catch (...) {
            result = {kind, TransferResult::End::LinkError, Resource::UnknownError};
        }
        if (m_endedMs == 0)
            m_endedMs = QDateTime::currentMSecsSinceEpoch();
        // Handed to the logbook before the error display or the stop's message.
        recordOnce(result, m_endedMs, false);
        if (result.end == TransferResult::End::LinkError)
            m_window.showError(result.errorText);
        // A stop kept while the link opened ended it before its first byte: say that nothing
        // was sent, the one message of such a transfer.
        if (result.stopped())
            message(Resource::CaptionNuv, result.text(), false);
    }
    if (m_window.statusBar.currentMessage() == Resource::CloseRefused)
        m_window.statusBar.clearMessage();
    stopAfterTransfer();
    return result;
}

void WindowTransfer::stopAfterTransfer()
{
    if (const int signalNumber = m_postponedStop->exitSignal()) {
        QCoreApplication::exit(PostponedStop::exitStatus(signalNumber));
        return;
    }
    if (m_postponedStop->closeRequested()) {
        m_postponedStop->clear();
        // From the event loop, once the handler that ran the transfer has returned.
        QMetaObject::invokeMethod(this, &WindowTransfer::closeDue, Qt::QueuedConnection);
    }
}

bool WindowTransfer::postponeClose()
{
    // Closing mid-transfer would leave the device with part of a parameter set.
    if (!running())
        return false;
    m_postponedStop->requestClose();
    return true;
}

void WindowTransfer::stopOnSignal(int signalNumber)
{
    if (!running()) {
        QCoreApplication::exit(PostponedStop::exitStatus(signalNumber));
        return;
    }
    toStandardError(Resource::ExitPostponed);
    m_postponedStop->requestExit(signalNumber);
    // Nobody waits for the transfer's message box now: its text goes where the rest goes.
    if (!m_openMessage.isEmpty()) {
        toStandardError(m_openMessage);
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            box->reject();
    }
}

void WindowTransfer::connectSessionManager()
{
#ifndef QT_NO_SESSIONMANAGER
    // A logout during a transfer: asked to wait where the session manager lets the program
    // ask, else the program stays until the transfer has ended (the end that follows is
    // a quit, which waits too).
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!running())
            return;
        if (manager.allowsInteraction())
            manager.cancel();
        else
            m_postponedStop->requestClose();
    });
#endif
}

void WindowTransfer::message(const QString& caption, const QString& text, bool errorIcon)
{
    const QString line = caption + QStringLiteral(": ") + text;
    if (m_postponedStop->exitSignal()) {
        toStandardError(line);
        return;
    }
    const QString outer = std::exchange(m_openMessage, running() ? line : QString());
    m_window.message(caption, text, errorIcon);
    m_openMessage = outer;
}

void WindowTransfer::setBusyCursor(bool busy)
{
    if (busy)
        m_waitCursor.emplace();
    else
        m_waitCursor.reset();
}

void WindowTransfer::setGauge(int value)
{
    m_window.setGauge(value);
}

void WindowTransfer::takeTransferSet()
{
    if (m_transferSet)
        m_window.set = *m_transferSet;
}

void WindowTransfer::showMessage(TransferMessage answer)
{
    m_endedMs = QDateTime::currentMSecsSinceEpoch();
    takeTransferSet();
    const bool fault = TransferResult::isFault(answer);
    message(fault ? Resource::CaptionError : Resource::CaptionNuv, TransferResult::text(answer),
            fault);
}

void WindowTransfer::parameterSetToForm()
{
    takeTransferSet();
    m_window.parameterSetToForm();
}

void WindowTransfer::formToParameterSet()
{
    m_window.formToParameterSet();
    if (m_transferSet)
        *m_transferSet = m_window.set;
}
