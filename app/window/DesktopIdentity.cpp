#include "DesktopIdentity.h"

#include <QGuiApplication>

namespace DesktopIdentity {

QString desktopId()
{
    return QStringLiteral(NUV_APP_ID);
}

void apply()
{
    QGuiApplication::setDesktopFileName(desktopId());
}

QIcon icon()
{
    // The theme's first: it may hold sizes drawn for the desktop, or another theme's look.
    return QIcon::fromTheme(desktopId(), QIcon(QStringLiteral(":/icons/" NUV_APP_ID ".svg")));
}

} // namespace DesktopIdentity
