#include "WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

// The override cursor reaches the screen at once, without an event loop turn.
WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}
