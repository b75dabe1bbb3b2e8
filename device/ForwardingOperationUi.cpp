#include "ForwardingOperationUi.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <exception>

namespace {

// Wakes the context's thread for the next call in the queue. The event Qt makes for it here is
// handed over under Qt's own event-queue lock, which the thread checker cannot see; a function
// of its own, so that its suppression covers this call and not the queue beside it.
Q_NEVER_INLINE void wakeContextThread(QObject& forwarder)
{
    // By name: the event is Qt's own and carries nothing of ours.
    QMetaObject::invokeMethod(&forwarder, "runNext", Qt::QueuedConnection);
}

} // namespace

ForwardingOperationUi::ForwardingOperationUi(OperationUi& target, QObject& context)
    : m_target(target)
{
    moveToThread(context.thread());
}

ForwardingOperationUi::~ForwardingOperationUi() = default;

void ForwardingOperationUi::post(std::function<void()> work)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(work));
    }
    wakeContextThread(*this);
}

void ForwardingOperationUi::runNext()
{
    std::function<void()> work;
    {
        const std::lock_guard lock(m_mutex);
        if (m_queue.empty())
            return;
        work = std::move(m_queue.front());
        m_queue.pop_front();
    }
    work();
}

template <typename Call> void ForwardingOperationUi::forward(Call call)
{
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    // An exception must not unwind through the other thread's event loop: carry it back.
    std::exception_ptr failure;
    bool done = false;
    bool gaugeHeld = false;
    {
        // Whatever the call does, the next gauge value is handed over again; one held back
        // goes first, so the gauge shows it before a message, say.
        const std::lock_guard lock(m_mutex);
        m_gaugeLast = -1;
        gaugeHeld = m_gaugeHeld && !m_gaugePending;
        if (gaugeHeld)
            m_gaugePending = true;
        m_gaugeHeld = false;
    }
    if (gaugeHeld)
        postGauge();
    post([&] {
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(m_mutex);
        done = true;
        m_done.notify_all();
    });
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return done; });
    lock.unlock();
    if (failure)
        std::rethrow_exception(failure);
}

void ForwardingOperationUi::setBusyCursor(bool busy)
{
    forward([&] { m_target.setBusyCursor(busy); });
}

void ForwardingOperationUi::setGauge(int value)
{
    if (QThread::currentThread() == thread()) {
        m_target.setGauge(value);
        return;
    }
    // Not waited for: the gauge changes once a byte, and the transfer need not wait for each
    // paint. Calls that wait come after it in the same queue, so the order holds; and while
    // a value waits, nothing that waits can have been queued behind it (the worker would still
    // be waiting for that call), so replacing it keeps the order too.
    value = std::clamp(value, 0, 100);
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard lock(m_mutex);
        if (value == m_gaugeLast)
            return;
        m_gaugeLast = value;
        m_gaugeWaiting = value;
        if (m_gaugePending)
            return;
        // A value soon after the last one waits for the next (a read's bytes come every
        // 20 ms); the gauge's ends go at once, and a call that waits takes the value along.
        if (value != 0 && value != 100 && now - m_gaugeHandedOver < GaugeInterval) {
            m_gaugeHeld = true;
            return;
        }
        m_gaugeHandedOver = now;
        m_gaugeHeld = false;
        m_gaugePending = true;
    }
    postGauge();
}

void ForwardingOperationUi::postGauge()
{
    OperationUi& target = m_target;
    post([this, &target] {
        int shown = 0;
        {
            const std::lock_guard lock(m_mutex);
            shown = m_gaugeWaiting;
            m_gaugePending = false;
        }
        target.setGauge(shown);
    });
}

void ForwardingOperationUi::showMessage(TransferMessage message)
{
    forward([&] { m_target.showMessage(message); });
}

void ForwardingOperationUi::parameterSetToForm()
{
    forward([&] { m_target.parameterSetToForm(); });
}

void ForwardingOperationUi::formToParameterSet()
{
    forward([&] { m_target.formToParameterSet(); });
}

bool ForwardingOperationUi::stopRequested()
{
    // Asked before every byte: a round trip to the other thread would delay each byte.
    return m_target.stopRequested();
}

bool ForwardingOperationUi::stopBeforeSending()
{
    return m_target.stopBeforeSending();
}
