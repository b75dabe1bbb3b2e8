// The shipped window program killed (kill -9, a lost X connection) while the box with a
// write's result is open: the write is in the logbook already.
#include "LogEntry.h"
#include "Logbook.h"
#include "SimulatedNuv.h"
#include "TestBytes.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

class TestKilledWindow : public QObject
{
    Q_OBJECT
private slots:
    void aWriteIsInTheLogbookWhileItsBoxIsOpen();
};

void TestKilledWindow::aWriteIsInTheLogbookWhileItsBoxIsOpen()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    SimulatedNuv device;
    QProcess program;
    program.setProgram(QStringLiteral(NUV_INI_PROGRAM));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("NUV_INI_TEST_SEND_TO"), device.portName());
    // Never the user's own logbook, book or settings.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    program.setProcessEnvironment(environment);
    program.start();
    QVERIFY(program.waitForStarted());

    // The whole set is out (the real pace: about 11.5 s); the echo checked, the result's box
    // opens and waits for an operator who never comes.
    QTRY_VERIFY_WITH_TIMEOUT(device.writesCompleted() == 1, 40000);
    const Logbook logbook(home.filePath(QStringLiteral("data/NUV_Ini/logbook.sqlite")));
    const auto writes = [&] {
        QList<LogEntry> found;
        for (const Logbook::Record& record : logbook.entries().records)
            if (record.entry.operation == LogOperation::Write)
                found << record.entry;
        return found;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!writes().isEmpty(), 10000);
    QCOMPARE(program.state(), QProcess::Running);
    ::kill(pid_t(program.processId()), SIGKILL);
    QVERIFY(program.waitForFinished(10000));

    const QList<LogEntry> entries = writes();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].outcome, QString(LogOutcome::Ok));
    QCOMPARE(entries[0].port, device.portName());
    QVERIFY(entries[0].set);
    QCOMPARE(toBytes(*entries[0].set), toBytes(device.lastWritten()));
}

QTEST_GUILESS_MAIN(TestKilledWindow)
#include "tst_killedwindow.moc"
