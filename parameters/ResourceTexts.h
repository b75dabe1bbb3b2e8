#pragma once

#include "TranslatableText.h"

// The program's title and the messages of the device and file operations. They live beside
// the parameter set, free of widgets, so the window and the command line say the same words.
// The window's own texts (dialogs, help) stay in app/window/Resource.h, which includes these.
// Each is translated where it is shown.
namespace Resource {

inline constexpr TranslatableText Title{"Resource",
                                        QT_TRANSLATE_NOOP("Resource", "NUV_Ini V2.0 (02/2010)")};

inline constexpr TranslatableText CaptionError{"Resource", QT_TRANSLATE_NOOP("Resource", "Error!")};
inline constexpr TranslatableText CaptionNuv{"Resource", QT_TRANSLATE_NOOP("Resource", "NUV")};

inline constexpr TranslatableText NuvDoesNotRespond{
    "Resource", QT_TRANSLATE_NOOP("Resource", "NUV does not respond!")};
inline constexpr TranslatableText ReadSuccessful{
    "Resource", QT_TRANSLATE_NOOP("Resource", "Parameter read successful...")};
inline constexpr TranslatableText ReadFailed{
    "Resource", QT_TRANSLATE_NOOP("Resource", "Error while reading parameter set!")};
inline constexpr TranslatableText WriteSuccessful{
    "Resource", QT_TRANSLATE_NOOP("Resource", "Parameter write successful...")};
inline constexpr TranslatableText WriteFailed{
    "Resource", QT_TRANSLATE_NOOP("Resource", "Error while writing parameter set!")};
// A transfer stopped on request (nuvctl's Ctrl+C) between two bytes, or before any was sent.
inline constexpr TranslatableText ReadStopped{
    "Resource", QT_TRANSLATE_NOOP("Resource", "Read stopped; nothing was changed.")};
inline constexpr TranslatableText WriteStopped{
    "Resource", QT_TRANSLATE_NOOP("Resource", "Write stopped: the NUV now holds a partial "
                                              "parameter set. Write the whole set again.")};
inline constexpr TranslatableText ClockStopped{
    "Resource", QT_TRANSLATE_NOOP("Resource", "Clock setting stopped; set the clock again.")};
inline constexpr TranslatableText ReadStoppedBeforeSending{
    "Resource", QT_TRANSLATE_NOOP("Resource", "Read stopped before anything was sent; nothing "
                                              "was changed.")};
inline constexpr TranslatableText WriteStoppedBeforeSending{
    "Resource", QT_TRANSLATE_NOOP("Resource", "Write stopped before anything was sent; the NUV "
                                              "is unchanged.")};
inline constexpr TranslatableText ClockStoppedBeforeSending{
    "Resource", QT_TRANSLATE_NOOP("Resource", "Clock setting stopped before anything was sent; "
                                              "the NUV is unchanged.")};
inline constexpr TranslatableText SaveFailed{
    "Resource", QT_TRANSLATE_NOOP("Resource", "Error while saving parameter set!")};
inline constexpr TranslatableText LoadFailed{
    "Resource", QT_TRANSLATE_NOOP("Resource", "Error while loading parameter set!")};

} // namespace Resource
