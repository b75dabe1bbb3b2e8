#include "NetworkServices.h"

#include "EComPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

// Where the shared library is: beside an installed program at the same place relative to it
// as at install time; for a program of this build, where the build made it. An installed
// program never looks into the build folder, which may be anybody's by then.
QString libraryPath()
{
    const QString program = QCoreApplication::instance()
                                ? QCoreApplication::applicationFilePath()
                                : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString installed = QDir::cleanPath(QFileInfo(program).absolutePath() + u'/' +
                                              QStringLiteral(NUV_NETWORK_RELATIVE_PATH));
    const QString buildFolder = QFileInfo(QStringLiteral(NUV_BUILD_DIR)).canonicalFilePath();
    if (!QFileInfo(installed).isFile() && !buildFolder.isEmpty() &&
        program.startsWith(buildFolder + u'/'))
        return QStringLiteral(NUV_NETWORK_BUILD_PATH);
    return installed;
}

struct Loaded
{
    QLibrary* library = nullptr; // kept for the rest of the run, never unloaded
    const NetworkServices* services = nullptr;
    QString path;
    QString problem;
};

Loaded load()
{
    Loaded loaded;
    loaded.path = libraryPath();
    // Every symbol is bound now, so a library that does not fit this program fails here and
    // not in the middle of a transfer.
    loaded.library = new QLibrary(loaded.path);
    loaded.library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    using Entry = const NetworkServices* (*)();
    const auto entry = reinterpret_cast<Entry>(loaded.library->resolve(NetworkServices::EntryName));
    if (!entry) {
        loaded.problem = loaded.library->errorString();
        return loaded;
    }
    loaded.services = entry();
    return loaded;
}

} // namespace

const NetworkServices& NetworkServices::get()
{
    // Loaded once, by whichever thread needs it first; the others wait for it.
    static const Loaded loaded = load();
    if (!loaded.services)
        throw EComPort(EComPort::OpenFailed,
                       QCoreApplication::translate("NetworkServices",
                                                   "network ports need %1, which cannot be "
                                                   "loaded: %2")
                           .arg(QDir::toNativeSeparators(loaded.path), loaded.problem),
                       QCoreApplication::translate("NetworkServices",
                                                   "Reinstall the program, or use a port of "
                                                   "this machine."));
    return *loaded.services;
}
