#pragma once

#include <QString>
#include <QStringList>

// The program's arguments: at most one parameter file, loaded at start as the File menu
// would load it, plus --help and --version. Anything else is refused before any window
// shows. Works before any QCoreApplication exists (the program's name and version are set
// beforehand), so it answers without a display.
class CommandLine
{
public:
    // arguments: the program first; without the toolkit's own options (see
    // withoutToolkitOptions).
    explicit CommandLine(const QStringList& arguments);

    // False when the program is to end at once with exitCode(), after printing output() to
    // standard output and error() to standard error.
    bool runsWindow() const { return m_runsWindow; }
    int exitCode() const { return m_exitCode; }
    QString output() const { return m_output; }
    QString error() const { return m_error; }

    // The parameter file to load once the window shows; empty when none was given.
    QString file() const { return m_file; }

    static constexpr int UsageError = 2;

    // The arguments less the options QApplication takes for itself (-platform NAME,
    // -style=NAME, -reverse, ...), so they can be checked before there is a QApplication,
    // which cannot be made without a display.
    static QStringList withoutToolkitOptions(const QStringList& arguments);

private:
    bool m_runsWindow = true;
    int m_exitCode = 0;
    QString m_output;
    QString m_error;
    QString m_file;
};
