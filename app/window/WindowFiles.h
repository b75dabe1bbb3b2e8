#pragma once

#include "ParameterSet.h"

#include <QString>
#include <functional>

class FormSource;
class WindowDialogs;
class WindowLogbook;

// The window's parameter files: the form's set saved to a file the operator chooses, a file
// loaded into the set and the fields. Each is recorded in the logbook, a failure is shown,
// and the form's source follows what succeeded.
class WindowFiles
{
public:
    // What the files need of the window; the window keeps all of it.
    struct Window
    {
        WindowDialogs*& dialogs; // the window's current ones
        ParameterSet& set;
        FormSource& source;
        WindowLogbook& logbook;
        std::function<void(const QString& caption, const QString& text, bool errorIcon)> message;
        std::function<void()> parameterSetToForm;
        std::function<void()> formToParameterSet;
    };

    explicit WindowFiles(Window window) : m_window(std::move(window)) {}

    // The fields saved through the save dialog; true once they are in a file.
    bool save() const;
    // The file at path into the set and the fields: a short or unreadable file is reported,
    // and the set is shown in every case.
    void load(const QString& path) const;

private:
    Window m_window;
};
