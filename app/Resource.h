#pragma once

#include <QString>

// Every text the program shows on its own: the title and the captions and messages of the
// device and file operations. Used everywhere instead of literals.
namespace Resource {

inline const QString Title = QStringLiteral("NUV_Ini V2.0 (02/2010)");

inline const QString CaptionError = QStringLiteral("Error!");
inline const QString CaptionNuv = QStringLiteral("NUV");

inline const QString NuvDoesNotRespond = QStringLiteral("NUV does not respond!");
inline const QString ReadSuccessful = QStringLiteral("Parameter read successful...");
inline const QString ReadFailed = QStringLiteral("Error while reading parameter set!");
inline const QString WriteSuccessful = QStringLiteral("Parameter write successful...");
inline const QString WriteFailed = QStringLiteral("Error while writing parameter set!");
inline const QString SaveFailed = QStringLiteral("Error while saving parameter set!");
inline const QString LoadFailed = QStringLiteral("Error while loading parameter set!");

// The title of the save dialog (the trailing blank belongs to it).
inline const QString SaveDialogTitle = QStringLiteral("Save NUV parameter set ");

// The status bar's answer to a close request while the device is being talked to.
inline const QString CloseRefused = QStringLiteral(
    "The program closes when the transfer to the NUV has ended; stopping now would leave the "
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
