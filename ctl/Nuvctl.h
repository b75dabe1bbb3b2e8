#pragma once

#include "Fleet.h"
#include "OperationUi.h"
#include "ParameterSet.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class ClockSetter;
class DeviceTransfers;
class Pacer;
class QCommandLineParser;
class QTextStream;
class SerialPortList;
class StationBook;

// The command-line front end: parses the arguments, runs one command over the same libraries
// the window uses, prints results on `out` and messages and errors on `err`, and returns the
// exit status. Everything the process provides (streams, pauses, port list, Ctrl+C) is handed
// in, so the commands can be driven in a test.
class Nuvctl
{
    Q_DECLARE_TR_FUNCTIONS(Nuvctl)

public:
    enum ExitStatus
    {
        Ok = 0,
        Failure = 1, // the device or the link failed, or diff found differences
        UsageError = 2,
        Stopped = 130, // Ctrl+C, as a shell reports a SIGINT
    };

    Nuvctl(QTextStream& out, QTextStream& err, Pacer& pacer, const SerialPortList& ports);

    // Progress of transfers goes to err (when it is a terminal).
    void setShowProgress(bool on) { m_showProgress = on; }
    // stop: set by Ctrl+C; transfers end between two bytes when it is. transferRunning: true
    // while a stop can end a transfer cleanly, so the handler may end the process otherwise.
    void setStopFlags(const std::atomic_bool* stop, std::atomic_bool* transferRunning);
    // Lets a test choose the clock of the clock command.
    void setClockSeam(std::function<void(ClockSetter&)> seam) { m_clockSeam = std::move(seam); }
    // The pauses of each station when several run at once (real ones unless replaced).
    void setPacerFactory(std::function<std::unique_ptr<Pacer>()> factory)
    {
        m_pacers = std::move(factory);
    }
    // The station book to use instead of the user's own.
    void setStationBookPath(const QString& path) { m_bookPath = path; }

    // arguments[0] is the program name.
    int run(const QStringList& arguments);

    static QString helpText();

private:
    int ports();
    int stations(const StationBook& book);
    // read, write and clock on several stations at once (FleetCommands).
    int fleet(const QString& command, const QCommandLineParser& parser,
              const QStringList& positional, const StationBook& book);
    int read(const QCommandLineParser& parser);
    int write(const QString& path);
    // targets: several stations at once; nullptr: the one port.
    int clock(const QCommandLineParser& parser, const QList<Fleet::Target>* targets);
    int show(const QCommandLineParser& parser, const QString& path);
    int diff(const QString& pathA, const QString& pathB);
    int set(const QString& path, const QStringList& assignments);

    // A read or a write on the port the command names, with progress and Ctrl+C: Ok when
    // the device answered `success`, else the exit status, its message already printed.
    int transfer(ParameterSet& set, const QString& label, void (DeviceTransfers::*operation)(),
                 TransferMessage success, const char* stopped);
    int usage(const QString& problem);
    int linkError(const QString& text);

    QTextStream& m_out;
    QTextStream& m_err;
    Pacer& m_pacer;
    const SerialPortList& m_ports;
    bool m_showProgress = false;
    const std::atomic_bool* m_stop = nullptr;
    std::atomic_bool* m_transferRunning = nullptr;
    std::function<void(ClockSetter&)> m_clockSeam;
    std::function<std::unique_ptr<Pacer>()> m_pacers;
    QString m_bookPath;
    QString m_port; // the one target's port, a station's name already resolved
};
