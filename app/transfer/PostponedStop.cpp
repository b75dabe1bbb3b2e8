#include "PostponedStop.h"

#include <QCoreApplication>
#include <QEvent>

PostponedStop::~PostponedStop()
{
    hold(false);
}

void PostponedStop::hold(bool on)
{
    if (on == m_held || !QCoreApplication::instance())
        return;
    m_held = on;
    // QCoreApplication::quit() and the session manager's end both send the application a
    // Quit event, which would close every window that lets itself be closed, the transfer's
    // message box among them.
    if (on)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

void PostponedStop::requestClose()
{
    m_close = true;
    emit postponed();
}

void PostponedStop::requestExit(int signalNumber)
{
    if (m_signal == 0)
        m_signal = signalNumber;
    emit postponed();
}

void PostponedStop::clear()
{
    m_close = false;
    m_signal = 0;
}

bool PostponedStop::eventFilter(QObject* watched, QEvent* event)
{
    if (m_held && event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        requestClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
