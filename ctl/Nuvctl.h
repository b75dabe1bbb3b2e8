#pragma once

#include "Fleet.h"
#include "ParameterSet.h"
#include "TransferResult.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

class ClockSetter;
class FleetCommands;
class Pacer;
class QCommandLineParser;
class QTextStream;
class SerialPortList;
class StationBook;

// The command-line front end: parses the arguments, runs one command over the same libraries
// the window uses, prints results on `out` and messages and errors on `err`, and returns the
// exit status (ExitStatus.h). Everything the process provides (streams, pauses, port list,
// Ctrl+C) is handed in, so the commands can be driven in a test.
class Nuvctl
{
    Q_DECLARE_TR_FUNCTIONS(Nuvctl)

public:
    Nuvctl(QTextStream& out, QTextStream& err, Pacer& pacer, const SerialPortList& ports);

    // Progress of transfers goes to err (when it is a terminal).
    void setShowProgress(bool on) { m_showProgress = on; }
    // stop: set by Ctrl+C; transfers end between two bytes when it is. transferRunning: true
    // while a stop can end a transfer cleanly, so the handler may end the process otherwise.
    void setStopFlags(const std::atomic_bool* stop, std::atomic_bool* transferRunning);
    // Lets a test choose the clock of the clock command.
    void setClockSeam(std::function<void(ClockSetter&)> seam) { m_clockSeam = std::move(seam); }

    // arguments[0] is the program name.
    int run(const QStringList& arguments);

    static QString helpText();

private:
    // One command as it was called: its options and the arguments after its name.
    struct Call
    {
        QString name;
        const QCommandLineParser& parser;
        QStringList arguments;
    };
    // What read, write and clock work on: one port, or several stations at once.
    struct Targets
    {
        int problem = -1;           // an exit status when they cannot be used (already told)
        QString port;               // the one port, a station's name already resolved
        QList<Fleet::Target> fleet; // several stations; empty for the one port
    };
    struct Command;
    // Every command once: its name, synopsis, help line, arguments, options and handler.
    static const QList<Command>& commands();

    int ports(const Call& call);
    int stations(const Call& call);
    int read(const Call& call);
    int write(const Call& call);
    int clock(const Call& call);
    int show(const Call& call);
    int diff(const Call& call);
    int set(const Call& call);

    // The station book, its broken lines reported.
    void readBook(StationBook& book);
    Targets targets(const Call& call);
    FleetCommands fleet(const Call& call);
    // A read or a write on one port, with progress and Ctrl+C; its end already told unless
    // it succeeded.
    TransferResult transfer(const QString& port, ParameterSet& set, const QString& label,
                            TransferResult::Operation operation);
    // The 51 bytes on standard output (read -o -, set -).
    int saveToOutput(const ParameterSet& set);
    int usage(const QString& problem);
    int fileProblem(const QString& problem);

    QTextStream& m_out;
    QTextStream& m_err;
    Pacer& m_pacer;
    const SerialPortList& m_ports;
    bool m_showProgress = false;
    const std::atomic_bool* m_stop = nullptr;
    std::atomic_bool* m_transferRunning = nullptr;
    std::function<void(ClockSetter&)> m_clockSeam;
};
