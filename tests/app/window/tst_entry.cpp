#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>

namespace {

// Whether the running process pid ignores signal, from the kernel's account of it.
bool ignores(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigIgn:"))
            continue;
        bool ok = false;
        const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask >> (signal - 1) & 1u);
    }
    return false;
}

} // namespace

// Checks what the shipped program sets up at its start, by starting the program itself.
class TestEntry : public QObject
{
    Q_OBJECT
private slots:
    void programIgnoresFileSizeSignal();
};

void TestEntry::programIgnoresFileSizeSignal()
{
    // Under a file-size limit a save raises SIGXFSZ, which by default kills the program and
    // the edits in its window; ignored, the save fails and says so.
    QProcess program;
    program.setProgram(QStringLiteral(NUV_INI_PROGRAM));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    // Start it the way a shell does: with the signal's default action, whatever ours is.
    program.setChildProcessModifier([] { std::signal(SIGXFSZ, SIG_DFL); });
    program.start();
    QVERIFY(program.waitForStarted());
    const qint64 pid = program.processId();
    QTRY_VERIFY_WITH_TIMEOUT(ignores(pid, SIGXFSZ) || program.state() != QProcess::Running, 20000);
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(ignores(pid, SIGXFSZ));
    program.kill();
    QVERIFY(program.waitForFinished());
}

QTEST_GUILESS_MAIN(TestEntry)
#include "tst_entry.moc"
