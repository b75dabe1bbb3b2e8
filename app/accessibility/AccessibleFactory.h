#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

// The program's own accessible interfaces: the gauge as a progress bar, combo boxes named by
// their label rather than their current item. Qt asks the factories installed last first,
// so install() must run once the application object exists.
class AccessibleFactory
{
public:
    // Installs the factory once per process.
    static void install();

    static QAccessibleInterface* create(const QString& className, QObject* object);
};
