#pragma once

#include "OperationUi.h"
#include "ParameterSet.h"
#include "SleepPacer.h"
#include "TransferResult.h"
#include "WaitCursor.h"

#include <QList>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class DeviceTransfers;
class ForwardingOperationUi;
class PostponedStop;
class QAction;
class QStatusBar;
class QWidget;
class TransferRunner;

// The window's device transfers, apart from the window. One runs at a time, on a worker
// thread (TransferRunner), while the window stays alive; the window's actions are off
// meanwhile (ActionsOff), and every way of ending the program waits until it has ended
// (PostponedStop: a close, a quit, a logout, a stop signal). The transfer works on copies of
// the window's set and port name. On the window's thread this is the transfer's OperationUi:
// cursor, gauge, message boxes and form binding, and there the transfer's set is handed to the
// window's set, before the fields show it and before a message box. A transfer returns how it
// ended; its message has been shown by then.
class WindowTransfer : public QObject, public OperationUi
{
    Q_OBJECT

public:
    // What a transfer needs of the window; the window keeps all of it.
    struct Window
    {
        QWidget& widget;
        ParameterSet& set;
        QStatusBar& statusBar; // says why a close waits
        // Switched off during a transfer; the help stays on.
        QList<QWidget*> buttons;
        QList<QAction*> actions;
        std::function<void(int)> setGauge;
        // The window's set shown in its fields, and its fields collected into its set.
        std::function<void()> parameterSetToForm;
        std::function<void()> formToParameterSet;
        // A modal message box of the window's dialogs.
        std::function<void(const QString& caption, const QString& text, bool errorIcon)> message;
        // The window's error display for an error that ended a transfer.
        std::function<void(const QString& text)> showError;
    };

    explicit WindowTransfer(Window window);
    ~WindowTransfer() override;

    // True while a transfer runs: the window then takes no input, its actions are off, and a
    // close or quit waits until the transfer has ended.
    bool running() const;
    // The pauses between bytes; real sleeps unless replaced (tests pass none). Not owned.
    void setPacer(Pacer& pacer) { m_pacer = &pacer; }

    // What a transfer does with the device: the answer of a read or a write; none for a clock
    // frame. Runs on the worker thread.
    using DeviceOperation = std::function<std::optional<TransferMessage>(DeviceTransfers&)>;
    // Records a transfer's end, once, before anything of it is shown: set is the transfer's
    // set then, endedMs the moment it ended. onWorker: called on the worker thread before the
    // result's message box, where it may wait for the disk (the window's thread goes on
    // meanwhile); else on the window's thread, where it must not wait.
    using Record = std::function<void(const TransferResult& result, const ParameterSet& set,
                                      qint64 endedMs, bool onWorker)>;
    // Runs one transfer to port and returns when it has ended. A link error is shown on the
    // error display before it returns. Refused (nothing sent) while another one runs.
    TransferResult run(const QString& port, TransferResult::Operation kind,
                       const DeviceOperation& operation, const Record& record = {});
    // When the last transfer ended (milliseconds since 1970, UTC): the moment the device's
    // answer came, or the link's end; not when its message box was closed.
    qint64 endedMs() const { return m_endedMs; }

    // A close of the window: true when it must wait for the transfer's end (it is then kept,
    // and the window closes once the result was shown).
    bool postponeClose();
    // A stop signal (SIGTERM, SIGHUP, SIGINT) from the system: ends the program at once, or,
    // during a transfer, right after it, its result going to standard error.
    void stopOnSignal(int signalNumber);

    // A message box of the window. While the program ends on a signal the text goes to
    // standard error instead: nobody may be there to close a box.
    void message(const QString& caption, const QString& text, bool errorIcon);

    // OperationUi, on the window's thread (the worker reaches it through ForwardingOperationUi).
    void setBusyCursor(bool busy) override;
    void setGauge(int value) override;
    void showMessage(TransferMessage message) override;
    void parameterSetToForm() override;
    void formToParameterSet() override;
    // The window cuts no transfer short between bytes; a close, quit or signal that came
    // while the link was still opening ends it before anything is sent (and a clock pair
    // begins only when none came). Any thread may ask.
    bool stopBeforeSending() override { return m_stopBeforeSending.load(); }

signals:
    // A close or quit asked for during the transfer just ended is due, now that the handler
    // that ran the transfer has returned.
    void closeDue();

private:
    void connectSessionManager();
    // The window's set takes the transfer's bytes, as if the transfer had filled it.
    void takeTransferSet();
    // Carries out a stop that was asked for during the transfer just ended.
    void stopAfterTransfer();

    Window m_window;
    SleepPacer m_sleepPacer;
    Pacer* m_pacer = &m_sleepPacer;
    std::unique_ptr<ForwardingOperationUi> m_forwarding;
    TransferRunner* m_runner = nullptr;
    PostponedStop* m_postponedStop = nullptr;
    std::optional<WaitCursor> m_waitCursor;
    // The running transfer's own set; nullptr between transfers.
    ParameterSet* m_transferSet = nullptr;
    // The text of the transfer's message box while it is open.
    QString m_openMessage;
    std::atomic_bool m_stopBeforeSending{false};
    qint64 m_endedMs = 0;
};
