#pragma once

#include "OperationUi.h"
#include "ParameterSet.h"
#include "WaitCursor.h"

#include <atomic>
#include <optional>

class TMain;

// Lends the window's services to the device operations: cursor, gauge, the messages with
// their captions and icons, and the form binding.
//
// A transfer works on a parameter set of its own (see TMain::runTransfer). Every call of
// this class runs on the window's thread while the worker waits for it, so that is where the
// two sets meet: the window's set takes the transfer's bytes before the fields show them or a
// message appears, and collecting the fields puts them into both.
class WindowOperationUi : public OperationUi
{
public:
    explicit WindowOperationUi(TMain& window) : m_window(window) {}

    // The running transfer's set; nullptr between transfers.
    void setTransferSet(ParameterSet* set) { m_transferSet = set; }

    void setBusyCursor(bool busy) override;
    void setGauge(int value) override;
    void showMessage(TransferMessage message) override;
    void parameterSetToForm() override;
    void formToParameterSet() override;
    // The window cuts no transfer short between bytes; a close, quit or signal that came
    // while the link was still opening ends it before anything is sent. Asked on the worker.
    bool stopBeforeSending() override { return m_stopBeforeSending.load(); }
    void setStopBeforeSending(bool on) { m_stopBeforeSending.store(on); }

    // The last message a transfer gave since clearLastMessage(), so the window learns how
    // it ended.
    std::optional<TransferMessage> lastMessage() const { return m_lastMessage; }
    void clearLastMessage() { m_lastMessage.reset(); }

private:
    // The window's set takes the transfer's bytes, as if the transfer had filled it.
    void takeTransferSet();

    TMain& m_window;
    std::optional<WaitCursor> m_waitCursor;
    std::optional<TransferMessage> m_lastMessage;
    ParameterSet* m_transferSet = nullptr;
    std::atomic_bool m_stopBeforeSending{false};
};
