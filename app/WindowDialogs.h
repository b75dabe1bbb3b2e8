#pragma once

#include <QString>
#include <QUrl>

// What the window asks of the desktop: modal message boxes, the parameter file dialogs and
// opening the help in a browser. The window uses the real ones (SystemDialogs); tests hand
// it a recording stand-in, so no modal window waits for a user who is not there.
class WindowDialogs
{
public:
    virtual ~WindowDialogs() = default;

    enum class FileDialog
    {
        Save,
        Open
    };

    // A modal box with one OK button, the error sign or no sign; returns once it is closed.
    virtual void message(const QString& caption, const QString& text, bool errorIcon) = 0;
    // Asks for a parameter file to save to or load from; empty when cancelled.
    virtual QString askFile(FileDialog kind) = 0;
    // Opens an address in the desktop's viewer; false when none would take it.
    virtual bool openUrl(const QUrl& url) = 0;
};
