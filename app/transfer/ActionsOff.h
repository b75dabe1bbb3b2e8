#pragma once

#include <QList>
#include <QPointer>

class QAction;
class QWidget;

// Switches a set of buttons and menu entries off for as long as it lives, and back to what
// they were afterwards. Disabled through Qt's own state, so every way an action can be
// reached refuses it: clicks and keys, trigger() and click() from code, the desktop's global
// menu and a screen reader's press. A focused button switched off leaves nothing focused
// (Qt would pass the focus on to a field with a blinking caret); the widget that had the
// focus gets it back afterwards.
class ActionsOff
{
public:
    ActionsOff(const QList<QWidget*>& widgets, const QList<QAction*>& actions);
    ~ActionsOff();

    ActionsOff(const ActionsOff&) = delete;
    ActionsOff& operator=(const ActionsOff&) = delete;

private:
    QList<QPointer<QWidget>> m_widgets;
    QList<QPointer<QAction>> m_actions;
    QPointer<QWidget> m_focus;
};
