#pragma once

#include "OperationUi.h"
#include "WaitCursor.h"

#include <optional>

class TMain;

// Lends the window's services to the device operations: cursor, gauge, the messages with
// their captions and icons, and the form binding.
class WindowOperationUi : public OperationUi
{
public:
    explicit WindowOperationUi(TMain& window) : m_window(window) {}

    void setBusyCursor(bool busy) override;
    void setGauge(int value) override;
    void showMessage(TransferMessage message) override;
    void parameterSetToForm() override;
    void formToParameterSet() override;

    // The last message a transfer gave since clearLastMessage(), so the window learns how
    // it ended.
    std::optional<TransferMessage> lastMessage() const { return m_lastMessage; }
    void clearLastMessage() { m_lastMessage.reset(); }

private:
    TMain& m_window;
    std::optional<WaitCursor> m_waitCursor;
    std::optional<TransferMessage> m_lastMessage;
};
