#pragma once

#include <QIcon>
#include <QString>

// What the desktop knows the window by. The desktop entry's name is the window's app id on
// Wayland (and the match for an X11 desktop's task bar), so the compositor shows the
// installed entry's name and icon; the window icon comes from the icon theme once installed,
// else from the copy compiled in, so a window run from the build tree has it too.
namespace DesktopIdentity {

// The desktop entry's name without ".desktop": org.nuvini.nuvini.
QString desktopId();

// Tells the application its desktop entry; before the first window is made.
void apply();

// The installed theme's icon for the entry, else the one compiled in.
QIcon icon();

} // namespace DesktopIdentity
