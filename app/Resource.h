#pragma once

#include "ResourceTexts.h"

#include <QString>

// Every text the program shows on its own, used everywhere instead of literals. The title and
// the messages of the device and file operations come from ResourceTexts.h (shared with the
// command line); the window's own texts follow.
namespace Resource {

// The title of the save dialog (the trailing blank belongs to it).
inline const QString SaveDialogTitle = QStringLiteral("Save NUV parameter set ");

// The status bar's answer to a close request while the device is being talked to.
inline const QString CloseRefused = QStringLiteral(
    "The program closes when the transfer to the NUV has ended; stopping now would leave the "
    "device half-done.");

// The status bar (and standard error) when a stop signal came during a transfer.
inline const QString ExitPostponed = QStringLiteral(
    "The program ends when the transfer to the NUV has ended; stopping now would leave the "
    "device half-done.");

// An error of unknown kind that escaped a handler.
inline const QString UnknownError = QStringLiteral("Unknown error");

// The program's help: an HTML document shipped beside the program or in its data folder.
inline const QString HelpFileName = QStringLiteral("nuv_ini_help.html");
inline const QString HelpFileMissing =
    QStringLiteral("The help file %1 was not found beside the program or in its data folder");
inline const QString HelpViewerFailed =
    QStringLiteral("No web browser could open the help file %1");
// Help sections that belong to no field: the program's and the device's contents.
inline const QString HelpProgramContents = QStringLiteral("NUV_Ini");
inline const QString HelpDeviceContents = QStringLiteral("NUV");

} // namespace Resource
