#pragma once

#include <QLocale>
#include <QString>

// The program's catalogues (built from the .ts files beside this one and compiled in) and
// Qt's own, loaded for a locale into the running application. English is the source
// language and needs no catalogue. Both the window and nuvctl start with install().
class Translations
{
public:
    // Where the program's compiled catalogues live (a resource folder).
    static QString programFolder();

    // Installs the program's catalogue and Qt's for the locale (the user's by default) into
    // the application object, which must exist. Returns whether the program's own was found.
    static bool install(const QLocale& locale = QLocale());
    // The two halves of install(): the window shows none of Qt's own texts in its first
    // frame, so it installs Qt's catalogues after it.
    static bool installProgram(const QLocale& locale = QLocale());
    static void installQt(const QLocale& locale = QLocale());
};
