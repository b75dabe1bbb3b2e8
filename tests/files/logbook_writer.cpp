// A program of its own that records into a logbook, for the tests that need other processes:
//
//     logbook_writer PATH STATION COUNT [--unprivileged]
//
// records COUNT entries for STATION (message: 0, 1, ...), printing on standard output what a
// front end would tell the operator (SaidOnce), one line each. Exits 0 when every entry was
// recorded, 1 when any was not, 2 when it could not start. --unprivileged: root first becomes
// "nobody", so a folder without write permission stops it as it stops any user.
#include "Logbook.h"
#include "SaidOnce.h"

#include <QCoreApplication>
#include <QTextStream>
#include <grp.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    const QStringList arguments = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (arguments.size() < 3)
        return 2;
    if (arguments.contains(QStringLiteral("--unprivileged")) && ::geteuid() == 0) {
        constexpr uid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            return 2;
    }
    QCoreApplication app(argc, argv);
    const Logbook logbook(arguments[0]);
    const int count = arguments[2].toInt();
    QTextStream out(stdout);
    bool all = true;
    for (int i = 0; i < count; ++i) {
        LogEntry entry;
        entry.frontEnd = LogFrontEnd::Nuvctl;
        entry.operation = LogOperation::Read;
        entry.station = arguments[1];
        entry.port = QStringLiteral("/dev/pts/7");
        entry.outcome = LogOutcome::Ok;
        entry.message = QString::number(i);
        entry.set = ParameterSet{};
        entry.set->at(0) = std::uint8_t(i);
        const Logbook::Status status = logbook.record(entry);
        all = all && !status.failed();
        if (const QString text = SaidOnce::process().text(status); !text.isEmpty())
            out << text << '\n' << Qt::flush;
    }
    return all ? 0 : 1;
}
