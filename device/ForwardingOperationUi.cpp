#include "ForwardingOperationUi.h"

#include <QObject>
#include <QThread>
#include <exception>

ForwardingOperationUi::ForwardingOperationUi(OperationUi& target, QObject& context)
    : m_target(target), m_context(context)
{
}

template <typename Call> void ForwardingOperationUi::forward(Call call)
{
    if (QThread::currentThread() == m_context.thread()) {
        call();
        return;
    }
    // An exception must not unwind through the other thread's event loop: carry it back.
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        &m_context,
        [&] {
            try {
                call();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

void ForwardingOperationUi::setBusyCursor(bool busy)
{
    forward([&] { m_target.setBusyCursor(busy); });
}

void ForwardingOperationUi::setGauge(int value)
{
    if (QThread::currentThread() == m_context.thread()) {
        m_target.setGauge(value);
        return;
    }
    // Posted without waiting: the gauge changes once a byte, and the transfer need not wait
    // for each paint. Calls that wait come after it in the same queue, so the order holds.
    OperationUi& target = m_target;
    QMetaObject::invokeMethod(
        &m_context, [&target, value] { target.setGauge(value); }, Qt::QueuedConnection);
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
