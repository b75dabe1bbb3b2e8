/*
 * Shows the busy cursor from construction until restore() or the destructor, whichever comes
 * first.
 */
#include "BusyCursor.h"

#include "OperationUi.h"

BusyCursor::BusyCursor(OperationUi& ui) : m_ui(ui)
{
    m_ui.setBusyCursor(true);
}

BusyCursor::~BusyCursor()
{
    restore();
}

void BusyCursor::restore()
{
    if (m_busy)
        m_ui.setBusyCursor(false);
    m_busy = false;
}
