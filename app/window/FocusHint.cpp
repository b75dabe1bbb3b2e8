/*
 * Follows the application's focus changes and copies the focused control's status tip to the
 * status bar, ignoring focus that is nowhere or in another window.
 */
#include "FocusHint.h"

#include <QApplication>
#include <QStatusBar>
#include <QWidget>

FocusHint::FocusHint(QWidget& window, QStatusBar& statusBar, std::function<bool()> quiet)
    : m_window(window), m_statusBar(statusBar), m_quiet(std::move(quiet))
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { show(now); });
}

void FocusHint::show(const QWidget* focused)
{
    if (!focused || focused->window() != &m_window || m_quiet())
        return;
    QString hint;
    // The nearest tip wins: a control without one shows its closest parent's, stopping short of
    // the window itself.
    for (const QWidget* widget = focused; widget && widget != &m_window && hint.isEmpty();
         widget = widget->parentWidget())
        hint = widget->statusTip();
    if (hint.isEmpty())
        m_statusBar.clearMessage();
    else
        m_statusBar.showMessage(hint);
}
