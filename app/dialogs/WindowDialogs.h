#pragma once

#include "LogEntry.h"

#include <QString>
#include <QUrl>
#include <optional>

class Logbook;
class StationBook;

// Every dialog the window opens: modal message boxes and questions, the parameter file
// dialogs, the station book's dialog, the network port question, the About box, and opening
// the help in a browser. The window uses the real ones (SystemDialogs); tests hand it a
// recording stand-in, so no modal window waits for a user who is not there.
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
    // A modal question with Yes and No (No preselected); true for Yes.
    virtual bool ask(const QString& caption, const QString& text) = 0;
    enum class EditsChoice
    {
        Save,
        Discard,
        Cancel
    };
    // The question about edits that would be lost: Save (preselected), Discard or Cancel
    // (also Escape and closing the box).
    virtual EditsChoice askAboutEdits(const QString& caption, const QString& text) = 0;
    // The "Stations..." dialog on the book; true when the operator saved it.
    virtual bool editStations(StationBook& book) = 0;
    // Asks for a port on a serial device server; its name, or empty when cancelled.
    // current: the network port chosen last, to start from.
    virtual QString askNetworkPort(const QString& current) = 0;
    // The station the last askNetworkPort added to the station book ("Add to the station
    // book"); empty when it added none.
    virtual QString addedStation() const { return {}; }
    // The About box, modal; returns once it is closed.
    virtual void about() = 0;
    // "History...": the logbook's entries of a station (its name, or its port); the entry
    // whose set the operator chose to load into the form, or none.
    virtual std::optional<LogEntry> history(const QString& station, const Logbook& logbook) = 0;
    // "Logbook...": where the logbook lives (LogbookDialog), given the place now (empty: this
    // user's file); the place chosen, or none when the operator kept it.
    virtual std::optional<QString> chooseLogbook(const QString& where)
    {
        Q_UNUSED(where)
        return std::nullopt;
    }
};
