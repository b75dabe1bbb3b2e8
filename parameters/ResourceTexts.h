#pragma once

#include <QString>

// The program's title and the messages of the device and file operations. They live beside
// the parameter set, free of widgets, so the window and the command line say the same words.
// The window's own texts (dialogs, help) stay in app/Resource.h, which includes these.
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

} // namespace Resource
