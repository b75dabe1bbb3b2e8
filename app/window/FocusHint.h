#pragma once

#include <QObject>
#include <functional>

class QStatusBar;
class QWidget;

// Shows the hint of the control that has the keyboard focus in the window's status bar, as
// the status bar shows the hint of the control under the mouse, so a keyboard user reads it
// too. Says nothing while `quiet` answers true (the bar then keeps what it says).
class FocusHint : public QObject
{
public:
    // The owner destroys it before the window's widgets go: the window hides while QWidget's
    // destructor runs, which moves the focus.
    FocusHint(QWidget& window, QStatusBar& statusBar, std::function<bool()> quiet);

private:
    void show(const QWidget* focused);

    QWidget& m_window;
    QStatusBar& m_statusBar;
    std::function<bool()> m_quiet;
};
