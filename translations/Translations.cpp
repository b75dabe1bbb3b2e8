#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Loads one catalogue into a translator owned by the application; false when there is none
// for the locale.
bool installCatalogue(const QLocale& locale, const QString& name, const QString& folder)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, name, QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace

QString Translations::programFolder()
{
    return QStringLiteral(":/i18n");
}

bool Translations::install(const QLocale& locale)
{
    installQt(locale);
    return installProgram(locale);
}

bool Translations::installProgram(const QLocale& locale)
{
    return installCatalogue(locale, QStringLiteral("nuv_ini"), programFolder());
}

void Translations::installQt(const QLocale& locale)
{
    // Qt's texts: dialog buttons, file dialogs, the command line's help, serial port errors.
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    installCatalogue(locale, QStringLiteral("qtbase"), qtFolder);
    installCatalogue(locale, QStringLiteral("qtserialport"), qtFolder);
}
