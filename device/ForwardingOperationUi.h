#pragma once

#include "OperationUi.h"

class QObject;

// Lets a transfer run on a worker thread while the window's services stay on the window's
// thread: every call is handed to the thread of `context` and waits there until done, so the
// order of cursor, gauge, messages and form binding is exactly that of a transfer run on the
// window's thread. Called on the context's own thread, it calls straight through.
// stopRequested() is the exception: it is asked before every byte, so it goes straight to the
// target on the calling thread, and the target must answer it thread-safely.
class ForwardingOperationUi : public OperationUi
{
public:
    ForwardingOperationUi(OperationUi& target, QObject& context);

    void setBusyCursor(bool busy) override;
    void setGauge(int value) override;
    void showMessage(TransferMessage message) override;
    void parameterSetToForm() override;
    void formToParameterSet() override;
    bool stopRequested() override;

private:
    template <typename Call> void forward(Call call);

    OperationUi& m_target;
    QObject& m_context;
};
