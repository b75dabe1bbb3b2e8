#pragma once

#include "ResourceTexts.h"

#include <QString>
#include <QStringList>

// Every text the program shows on its own, used everywhere instead of literals. The title and
// the messages of the device and file operations come from ResourceTexts.h (shared with the
// command line); the window's own texts follow. Each is translated where it is shown.
namespace Resource {

// The title of the save dialog (the trailing blank belongs to it).
inline constexpr TranslatableText SaveDialogTitle{
    "Resource", QT_TRANSLATE_NOOP("Resource", "Save NUV parameter set ")};

// The status bar's answer to a close request while the device is being talked to.
inline constexpr TranslatableText CloseRefused{
    "Resource",
    QT_TRANSLATE_NOOP("Resource", "The program closes when the transfer to the NUV has ended; "
                                  "stopping now would leave the device half-done.")};

// The status bar (and standard error) when a stop signal came during a transfer.
inline constexpr TranslatableText ExitPostponed{
    "Resource",
    QT_TRANSLATE_NOOP("Resource", "The program ends when the transfer to the NUV has ended; "
                                  "stopping now would leave the device half-done.")};

// An error of unknown kind that escaped a handler.
inline constexpr TranslatableText UnknownError{"Resource",
                                               QT_TRANSLATE_NOOP("Resource", "Unknown error")};

// The program's help: an HTML document shipped beside the program or in its data folder.
inline const QString HelpFileName = QStringLiteral("nuv_ini_help.html");
inline constexpr TranslatableText HelpFileMissing{
    "Resource", QT_TRANSLATE_NOOP("Resource", "The help file %1 was not found beside the program "
                                              "or in its data folder")};
inline constexpr TranslatableText HelpViewerFailed{
    "Resource", QT_TRANSLATE_NOOP("Resource", "No web browser could open the help file %1")};
// Help sections that belong to no field: the program's and the device's contents. They name
// places in the help document, so they are not translated.
inline const QString HelpProgramContents = QStringLiteral("NUV_Ini");
inline const QString HelpDeviceContents = QStringLiteral("NUV");
// The sections F1 opens in the window's dialogs (the About box opens the contents).
inline const QString HelpStations = QStringLiteral("NUV_Ini: Stationen");
inline const QString HelpNetworkPort = QStringLiteral("NUV_Ini: Netzwerkport");
inline const QString HelpHistory = QStringLiteral("NUV_Ini: Verlauf");
inline const QStringList DialogHelpKeywords{HelpStations, HelpNetworkPort, HelpHistory,
                                            HelpProgramContents};
// The sections of what no control asks for: the logbook, the team logbook, drift and
// restore.
inline const QString HelpLogbook = QStringLiteral("NUV_Ini: Logbuch");
inline const QString HelpTeamLogbook = QStringLiteral("NUV_Ini: Team-Logbuch");
inline const QString HelpDrift = QStringLiteral("NUV_Ini: Abweichung und Wiederherstellen");
// The help in the reader's language: the catalogue names its own document.
inline constexpr TranslatableText HelpFileOfLanguage{
    "Resource", QT_TRANSLATE_NOOP("Resource", "nuv_ini_help.html")};

// The file dialogs' filters, in Qt's form of "NUV parameter files [*.nui]|*.NUI|all files
// [*.*]|*.*".
inline constexpr TranslatableText FilterParameterFiles{
    "Resource", QT_TRANSLATE_NOOP("Resource", "NUV parameter files [*.nui] (*.NUI)")};
inline constexpr TranslatableText FilterAllFilesSave{
    "Resource", QT_TRANSLATE_NOOP("Resource", "all files [*.*] (*)")};
inline constexpr TranslatableText FilterAllFilesOpen{
    "Resource", QT_TRANSLATE_NOOP("Resource", "all Files [*.*] (*)")};

} // namespace Resource
