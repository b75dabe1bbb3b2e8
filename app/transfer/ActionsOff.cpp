#include "ActionsOff.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

ActionsOff::ActionsOff(const QList<QWidget*>& widgets, const QList<QAction*>& actions)
    : m_focus(QApplication::focusWidget())
{
    // A focused button switched off would pass the focus on to the next field, whose caret
    // would then blink, waking the window twice a second for as long as the transfer runs.
    // Nothing has the focus meanwhile; the button gets it back afterwards.
    if (m_focus && widgets.contains(m_focus.data()))
        m_focus->clearFocus();
    // Only what is on now is switched off, so what was off before stays off afterwards.
    for (QWidget* widget : widgets) {
        if (widget->isEnabled()) {
            m_widgets.append(widget);
            widget->setEnabled(false);
        }
    }
    for (QAction* action : actions) {
        if (action->isEnabled()) {
            m_actions.append(action);
            action->setEnabled(false);
        }
    }
}

ActionsOff::~ActionsOff()
{
    for (const QPointer<QWidget>& widget : m_widgets) {
        if (widget)
            widget->setEnabled(true);
    }
    for (const QPointer<QAction>& action : m_actions) {
        if (action)
            action->setEnabled(true);
    }
    if (m_focus && m_focus != QApplication::focusWidget() && m_focus->isEnabled() &&
        m_focus->isVisible())
        m_focus->setFocus(Qt::OtherFocusReason);
}
