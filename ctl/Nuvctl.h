#pragma once

#include "Fleet.h"
#include "Logbook.h"
#include "ParameterSet.h"
#include "PcClockState.h"
#include "RestoreCommands.h"
#include "TransferResult.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ClockSetter;
class FleetCommands;
class Pacer;
class QCommandLineParser;
class QTextStream;
class Recorder;
class SaidOnce;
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
    // Where the clock command learns whether the PC's clock is right; the kernel unless
    // replaced.
    void setClockState(std::function<PcClockState()> state) { m_clockState = std::move(state); }
    // How restore and undo ask before they send: on the terminal unless replaced; nullopt
    // when there is nobody to ask.
    void setQuestion(std::function<std::optional<bool>(const QString&)> question)
    {
        m_question = std::move(question);
    }
    // The logbook every command records into and takes sets from; the user's unless replaced.
    // --logbook still chooses another.
    void setLogbook(const QString& path)
    {
        m_logbook = Logbook(path);
        m_logbookGiven = true;
    }

    Nuvctl(const Nuvctl&) = delete;
    Nuvctl& operator=(const Nuvctl&) = delete;
    ~Nuvctl();

    // arguments[0] is the program name.
    int run(const QStringList& arguments);

    static QString helpText();
    // The question on standard error and the answer from standard input, when both are a
    // terminal; nullopt otherwise.
    static std::optional<bool> askOnTerminal(const QString& question);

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
        QString name;               // its station's name, or one made from the port
        QString station;            // its station's name; empty for a port not in the book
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
    int log(const Call& call);
    int restore(const Call& call);
    int undo(const Call& call);
    int putBack(const Call& call, RestoreCommands::Kind kind);
    int check(const Call& call);
    // check's report when it could not run.
    int couldNotCheck(const Call& call, const QString& problem);

    // The command, with --quiet: what it prints on standard output is kept back, and goes to
    // standard error only when the command did not succeed.
    int runQuietly(int (Nuvctl::*command)(const Call&), const Call& call);
    // Everything after the arguments were parsed (parsed: whether they could be).
    int dispatch(const QCommandLineParser& parser, bool parsed);
    // Gives a Nuvctl for one command this one's seams, logbook and flags; its messages to err.
    void copySettingsTo(Nuvctl& other, QTextStream& err) const;
    // The object --json prints for a command that printed nothing: what it said on
    // standard error, and its exit status.
    static QByteArray errorJson(const QString& said, int status);

    // The station book, its broken lines reported.
    void readBook(StationBook& book);
    Targets targets(const Call& call);
    FleetCommands fleet(const Call& call);
    // A read or a write on one port, with progress and Ctrl+C; its end already told unless
    // it succeeded.
    // station: its name in the book, which another PC of the team may hold (StationClaim).
    TransferResult transfer(const QString& port, ParameterSet& set, const QString& label,
                            TransferResult::Operation operation, const QString& station = {});
    // The 51 bytes on standard output (read -o -, set -).
    int saveToOutput(const ParameterSet& set);
    // A parameter file, or a set of the logbook (SetReference); exactSize as for loadFile.
    bool loadSet(const QString& argument, ParameterSet& set, bool exactSize, QString& problem);
    // Records what one station's transfer did.
    void recordTransfer(const Targets& to, const TransferResult& result,
                        const std::optional<ParameterSet>& set, const QString& file,
                        const QString& message = {},
                        const std::optional<QStringList>& said = std::nullopt);
    int usage(const QString& problem);
    int fileProblem(const QString& problem);

    QTextStream& m_out;
    QTextStream& m_err;
    // Where the 51 bytes of read -o - and set - go: standard output even when --quiet keeps
    // back what m_out prints.
    QTextStream* m_bytesOut = &m_out;
    Pacer& m_pacer;
    const SerialPortList& m_ports;
    bool m_showProgress = false;
    const std::atomic_bool* m_stop = nullptr;
    std::atomic_bool* m_transferRunning = nullptr;
    std::function<void(ClockSetter&)> m_clockSeam;
    std::function<PcClockState()> m_clockState = &PcClockState::ofKernel;
    std::function<std::optional<bool>(const QString&)> m_question = &Nuvctl::askOnTerminal;
    Logbook m_logbook;
    // Whether setLogbook chose it (else NUV_LOGBOOK or the settings do).
    bool m_logbookGiven = false;
    // For one run: what was said of the logbook, and the way into it.
    std::unique_ptr<SaidOnce> m_said;
    std::unique_ptr<Recorder> m_recorder;
    // The status of a usage error: check speaks the monitoring plugins' language.
    int m_usageStatus = 2;
    // --quiet: what succeeds says nothing, on either stream.
    bool m_quiet = false;
};
