/*
 * Passes a transfer's cursor, gauge, messages and form binding on to the window, copying whole
 * parameter sets between the two: transfer to window before showing, window to transfer after
 * collecting the fields.
 */
#include "WindowOperationUi.h"

#include "Resource.h"
#include "mainfrm.h"

void WindowOperationUi::setBusyCursor(bool busy)
{
    // Repeated true calls replace the one guard instead of stacking cursors, so a single false
    // undoes them.
    if (busy)
        m_waitCursor.emplace();
    else
        m_waitCursor.reset();
}

void WindowOperationUi::setGauge(int value)
{
    m_window.setGauge(value);
}

void WindowOperationUi::takeTransferSet()
{
    if (m_transferSet)
        m_window.parameterSet() = *m_transferSet;
}

void WindowOperationUi::showMessage(TransferMessage message)
{
    m_lastMessage = message;
    // Done for failures too, before the box opens, so the window's set already matches the
    // transfer's.
    takeTransferSet();
    switch (message) {
    case TransferMessage::NoResponse:
        m_window.showMessage(Resource::CaptionError, Resource::NuvDoesNotRespond, true);
        break;
    case TransferMessage::ReadSuccessful:
        m_window.showMessage(Resource::CaptionNuv, Resource::ReadSuccessful, false);
        break;
    case TransferMessage::ReadFailed:
        m_window.showMessage(Resource::CaptionError, Resource::ReadFailed, true);
        break;
    case TransferMessage::WriteSuccessful:
        m_window.showMessage(Resource::CaptionNuv, Resource::WriteSuccessful, false);
        break;
    case TransferMessage::WriteFailed:
        m_window.showMessage(Resource::CaptionError, Resource::WriteFailed, true);
        break;
    }
}

void WindowOperationUi::parameterSetToForm()
{
    takeTransferSet();
    m_window.ParameterSetToForm();
}

void WindowOperationUi::formToParameterSet()
{
    // Fields first: copying earlier would give the transfer the values from before the edit.
    m_window.FormToParameterSet();
    if (m_transferSet)
        *m_transferSet = m_window.parameterSet();
}
