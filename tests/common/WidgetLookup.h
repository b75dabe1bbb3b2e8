#pragma once

#include <QObject>
#include <QtGlobal>

// The named child of a window (a control, an action); the test stops at once when there is
// none, so a renamed control shows as its name, not as a crash further on.
template <typename W> W* child(const QObject& parent, const char* name)
{
    W* found = parent.findChild<W*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}
