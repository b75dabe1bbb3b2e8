/*
 * Hooks the program's own accessible interfaces into Qt, which calls create() with a class name
 * and the object.
 */
#include "AccessibleFactory.h"

#include "ComboBoxAccessible.h"
#include "Gauge.h"
#include "GaugeAccessible.h"

#include <QAccessible>
#include <QComboBox>

void AccessibleFactory::install()
{
    // The static's initializer runs once, so repeated calls register nothing twice.
    static const bool installed = [] {
        QAccessible::installFactory(&AccessibleFactory::create);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface* AccessibleFactory::create(const QString& className, QObject* object)
{
    if (className == QLatin1String("Gauge"))
        return new GaugeAccessible(static_cast<Gauge*>(object));
    if (className == QLatin1String("QComboBox"))
        return new ComboBoxAccessible(static_cast<QComboBox*>(object));
    // A null result lets Qt try other factories.
    return nullptr;
}
