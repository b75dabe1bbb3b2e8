#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

// The program's HTML help: where it lies and the address of a keyword's section in it.
namespace HelpFile {

// Where the help document is looked for, first match wins: beside the program, the data
// folder relative to the program (<prefix>/bin -> <prefix>/share/nuv-ini/help), and the
// folder the build installs to.
QStringList searchPaths(const QString& fileName);

// The first existing candidate, or an empty string.
QString locate(const QString& fileName);

// The HTML id of a keyword's section: lower case ASCII letters and digits joined by "-",
// umlauts spelled out ("NUV_Ini: K0 .. K8" -> "nuv-ini-k0-k8").
QString anchorFor(const QString& keyword);

// The help keyword of a widget, or of the nearest widget around it that has one (the
// "helpKeyword" property the form gives them); empty when none has.
QString keywordOf(const QWidget* widget);

// The file's address with the keyword's section as fragment.
QUrl urlFor(const QString& path, const QString& keyword);

} // namespace HelpFile
