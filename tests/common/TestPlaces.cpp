#include "TestPlaces.h"

#include <QDir>
#include <QFile>

TestPlaces::TestPlaces() : m_dir(QDir::tempPath() + QStringLiteral("/nuv-test-XXXXXX"))
{
    if (!m_dir.isValid())
        qFatal("No temporary folder for the test's settings and logbook: %s",
               qPrintable(m_dir.errorString()));
    for (const char* variable :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString path = m_dir.filePath(QString::fromLatin1(variable).toLower());
        qputenv(variable, QFile::encodeName(path));
    }
}

namespace {

// Made before main(), so before the application and every path it asks for.
const TestPlaces places;

} // namespace
