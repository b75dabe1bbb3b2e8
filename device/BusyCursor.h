#pragma once

class OperationUi;

// Hour-glass for the length of an operation, also when a link error unwinds it; restore()
// hands the cursor back early where the operator must see the normal cursor before a message.
class BusyCursor
{
public:
    explicit BusyCursor(OperationUi& ui);
    ~BusyCursor();

    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void restore();

private:
    OperationUi& m_ui;
    bool m_busy = true;
};
