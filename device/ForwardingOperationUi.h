#pragma once

#include "OperationUi.h"

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Lets a transfer run on a worker thread while the window's services stay on the window's
// thread: every call is handed to the thread of `context` and waits there until done, so the
// order of cursor, gauge, messages and form binding is exactly that of a transfer run on the
// window's thread. Called on the context's own thread, it calls straight through.
// stopRequested() and stopBeforeSending() are the exception: they are asked before every byte
// and while the link opens, so they go straight to the target on the calling thread, and the
// target must answer them thread-safely.
//
// The gauge is the one call a transfer makes between bytes: a value reaches the context's
// thread only when it differs from the last one handed over, a value still waiting there is
// replaced instead of queued again, and one that comes within GaugeInterval of the last
// hand-over waits for the next value (or the next call), so the window's thread wakes at most
// once per shown percent, and at most every GaugeInterval while a read's bytes stream in.
//
// The calls travel in a queue of this class's own, under its own lock, and the worker waits
// on its own condition: every hand-over between the threads is one the project's code makes
// and ThreadSanitizer can check. Qt's event queue only wakes the context's thread.
class ForwardingOperationUi : public QObject, public OperationUi
{
    Q_OBJECT

public:
    ForwardingOperationUi(OperationUi& target, QObject& context);
    ~ForwardingOperationUi() override;

    void setBusyCursor(bool busy) override;
    void setGauge(int value) override;
    void showMessage(TransferMessage message) override;
    void parameterSetToForm() override;
    void formToParameterSet() override;
    bool stopRequested() override;
    bool stopBeforeSending() override;

private slots:
    void runNext();

public:
    static constexpr std::chrono::milliseconds GaugeInterval{40};

private:
    // Hands the waiting gauge value over (m_gaugePending set by the caller).
    void postGauge();
    // Queues work for the context's thread, behind what was queued before.
    void post(std::function<void()> work);
    template <typename Call> void forward(Call call);

    OperationUi& m_target;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_queue;
    // The gauge: the value last given (none after a call that waits), and the value whose
    // hand-over still waits in the queue, if one does (a newer value then replaces it there
    // instead of waking the thread again).
    int m_gaugeLast = -1;
    int m_gaugeWaiting = 0;
    bool m_gaugePending = false;
    // A value kept back for coming too soon after the last hand-over.
    bool m_gaugeHeld = false;
    std::chrono::steady_clock::time_point m_gaugeHandedOver{};
};
