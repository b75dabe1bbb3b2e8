#include "ComPort.h"
#include "DeviceLock.h"
#include "DeviceNumberLock.h"
#include "EComPort.h"
#include "FileSizeLimit.h"
#include "OpenFailureAdvice.h"
#include "SimulatedNuv.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The text of the failure of opening port, or empty when it opened (it is closed again).
QString openFailure(const QString& name)
{
    ComPort port;
    port.setPort(name);
    try {
        port.setConnected(true);
    } catch (const EComPort& e) {
        return e.text();
    }
    port.setConnected(false);
    return {};
}

// Where Qt puts the lock file of a device: the first lock folder it may write.
QString lockFileOf(const QString& device)
{
    for (const QString& folder : DeviceLock::lockFolders()) {
        const QFileInfo info(folder);
        if (info.isDir() && info.isReadable() && info.isWritable())
            return QDir(folder).filePath(OpenFailureAdvice::lockFileName(device));
    }
    return {};
}

// A process id that was in use a moment ago and is free now.
qint64 endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

} // namespace

class TestDeviceLock : public QObject
{
    Q_OBJECT
private slots:
    void twoNamesOfOneDeviceExcludeEachOther_data();
    void twoNamesOfOneDeviceExcludeEachOther();
    void aDeviceBeingOpenedIsHeldHere();
    void advisoryLockOfAnotherProgramExcludes();
    void staleLockFiles_data();
    void staleLockFiles();
    void liveForeignLockIsKept();
    void foreignLockFormats_data();
    void foreignLockFormats();
    void lockByDeviceNumberIsWrittenWhileHeld();
    void lockFileThatCannotBeWritten();
    void refusedNames_data();
    void refusedNames();
};

void TestDeviceLock::twoNamesOfOneDeviceExcludeEachOther_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // "device": the pseudo-terminal's own path; the links are made in a test folder, the
    // way /dev/serial/by-id names an adapter.
    QTest::newRow("device, then a link to it") << "device"
                                               << "link";
    QTest::newRow("a link, then the device") << "link"
                                             << "device";
    QTest::newRow("two links") << "link"
                               << "link to the link";
}

void TestDeviceLock::twoNamesOfOneDeviceExcludeEachOther()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    SimulatedNuv sim;
    QTemporaryDir dir;
    const auto nameOf = [&](const QString& which) {
        return which == u"device" ? sim.portName() : dir.filePath(which);
    };
    QVERIFY(QFile::link(sim.portName(), dir.filePath("link")));
    QVERIFY(QFile::link(dir.filePath("link"), dir.filePath("link to the link")));

    ComPort holder;
    holder.setPort(nameOf(first));
    holder.setConnected(true);
    // As root the exclusive-open flag does not hold; the lock must all the same. The holder
    // is this program, under the other name: said so, and told apart from another program.
    ComPort other;
    other.setPort(nameOf(second));
    try {
        other.setConnected(true);
        QFAIL("one device opened twice");
    } catch (const EComPort& e) {
        QVERIFY2(e.text().startsWith(EComPort::OpenFailed), e.what());
        QVERIFY(e.heldByThisProgram());
        QCOMPARE(e.heldHereAs(), nameOf(first));
        QCOMPARE(e.remedy(), OpenFailureAdvice::heldHere(nameOf(second), nameOf(first)));
    }

    // Once the holder lets go, the other name opens.
    holder.setConnected(false);
    QCOMPARE(openFailure(nameOf(second)), QString());
}

void TestDeviceLock::aDeviceBeingOpenedIsHeldHere()
{
    // One thread has its lock and is opening the device (Qt's lock file may be there, naming
    // this very process, or not yet): another thread naming the device otherwise learns that
    // this program holds it under the first name, never that "nuvctl (process N)" does.
    SimulatedNuv sim;
    QTemporaryDir dir;
    const QString link = dir.filePath("link");
    QVERIFY(QFile::link(sim.portName(), link));
    {
        const DeviceLock opening(sim.portName());
        try {
            const DeviceLock second(link);
            QFAIL("a device being opened was not held");
        } catch (const EComPort& e) {
            QVERIFY(e.heldByThisProgram());
            QCOMPARE(e.heldHereAs(), sim.portName());
            QCOMPARE(e.remedy(), OpenFailureAdvice::heldHere(link, sim.portName()));
        }
    }
    // A lock that was never taken further holds nothing.
    const DeviceLock again(link);
    QCOMPARE(again.device(), DeviceLock::deviceOf(sim.portName()));
}

void TestDeviceLock::advisoryLockOfAnotherProgramExcludes()
{
    // A program that keeps no lock file but locks the device itself, which holds for root.
    SimulatedNuv sim;
    const int fd = ::open(QFile::encodeName(sim.portName()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const QString text = openFailure(sim.portName());
    ::close(fd);
    QVERIFY2(text.contains(qt_error_string(EBUSY)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("(process %1)").arg(::getpid())), qPrintable(text));
    QVERIFY(!QFileInfo::exists(lockFileOf(sim.portName()))); // ours went with the failure
    QCOMPARE(openFailure(sim.portName()), QString());
}

void TestDeviceLock::staleLockFiles_data()
{
    // %PID%: an ended process; %SELF%, %NAME%: this one
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("opens");
    QTest::newRow("empty a minute ago (its writer died while writing)") << QByteArray() << true;
    QTest::newRow("holder ended, Qt's form") << QByteArray("%PID%\nnuvctl\n\n") << true;
    QTest::newRow("holder ended, uucp form") << QByteArray("     %PID%\n") << true;
    QTest::newRow("words only") << QByteArray("locked\n") << true;
    QTest::newRow("holder alive, Qt's form") << QByteArray("%SELF%\n%NAME%\n\n") << false;
    QTest::newRow("holder alive, uucp form") << QByteArray("     %SELF% %NAME% root\n") << false;
}

void TestDeviceLock::staleLockFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, opens);
    SimulatedNuv sim;
    const QString lockFile = lockFileOf(sim.portName());
    QVERIFY(!lockFile.isEmpty());
    content.replace("%PID%", QByteArray::number(endedProcess()));
    content.replace("%SELF%", QByteArray::number(::getpid()));
    content.replace("%NAME%", QCoreApplication::applicationName().toUtf8());
    {
        QFile lock(lockFile);
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        QCOMPARE(lock.write(content), content.size());
        // Past the few seconds a writer may take between making the file and writing to it.
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    }

    // Recognised at once, not after Qt's delay of 30 seconds.
    const QString text = openFailure(sim.portName());
    const bool left = QFileInfo::exists(lockFile);
    QFile::remove(lockFile);
    if (opens) {
        QCOMPARE(text, QString());
        QVERIFY(!left);
    } else {
        QVERIFY2(text.contains(QStringLiteral("in use")), qPrintable(text));
        QVERIFY(left);
    }
}

void TestDeviceLock::liveForeignLockIsKept()
{
    // Another program holds the port with a classic lock file ("%10d name user", no advisory
    // lock), taken two minutes ago; its process is alive. However old, the lock stands.
    SimulatedNuv sim;
    QProcess holder;
    holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(holder.waitForStarted());
    const qint64 pid = holder.processId();
    const QString lockFile = lockFileOf(sim.portName());
    QVERIFY(!lockFile.isEmpty());
    {
        QFile lock(lockFile);
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        lock.write(QStringLiteral("%1 minicom root\n").arg(pid, 10).toLatin1());
        const QDateTime twoMinutesAgo = QDateTime::currentDateTime().addSecs(-120);
        QVERIFY(lock.setFileTime(twoMinutesAgo, QFileDevice::FileModificationTime));
    }
    const QString text = openFailure(sim.portName());
    const bool kept = QFileInfo::exists(lockFile);
    QFile::remove(lockFile);
    holder.kill();
    holder.waitForFinished();
    QVERIFY2(text.startsWith(EComPort::OpenFailed), qPrintable(text));
    QVERIFY2(
        text.contains(QStringLiteral("%1 is in use by sleep (process %2): close it there first.")
                          .arg(sim.portName())
                          .arg(pid)),
        qPrintable(text));
    QVERIFY(kept);
}

void TestDeviceLock::foreignLockFormats_data()
{
    // The lock file another program left in the lock folder: named after the device (Qt,
    // uucp) or by its numbers (lockdev's LCK.MMM.mmm); its content (%LIVE%: a running
    // program's id, %ENDED%: an ended one's; "binary": 4 bytes in this machine's order); its
    // age; and whether the port is held.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("held");
    QTest::newRow("empty, just made: a writer at work") << "name" << QByteArray() << 0 << true;
    QTest::newRow("empty, 2 s old: a writer that paused") << "name" << QByteArray() << 2 << true;
    QTest::newRow("empty, a minute old: stale") << "name" << QByteArray() << 60 << false;
    QTest::newRow("binary id, running") << "name" << QByteArray("binary %LIVE%") << 60 << true;
    QTest::newRow("binary id, ended") << "name" << QByteArray("binary %ENDED%") << 0 << false;
    QTest::newRow("text id, running") << "name" << QByteArray("%LIVE%\n") << 600 << true;
    QTest::newRow("lockdev by number, running")
        << "number" << QByteArray("    %LIVE%\n") << 600 << true;
    QTest::newRow("lockdev by number, ended")
        << "number" << QByteArray("    %ENDED%\n") << 0 << false;
    QTest::newRow("lockdev by number, empty, just made") << "number" << QByteArray() << 0 << true;
    QTest::newRow("lockdev by number, empty, stale") << "number" << QByteArray() << 60 << false;
}

void TestDeviceLock::foreignLockFormats()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(int, ageSeconds);
    QFETCH(bool, held);
    SimulatedNuv sim;
    QTemporaryDir folder; // the lock folder, the test's own
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(other.waitForStarted());
    const bool binary = content.startsWith("binary ");
    const auto pidText = [binary](qint64 pid) {
        if (!binary)
            return QByteArray::number(pid);
        const std::int32_t id = std::int32_t(pid);
        return QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
    };
    if (binary)
        content.remove(0, 7);
    content.replace("%LIVE%", pidText(other.processId()));
    content.replace("%ENDED%", pidText(endedProcess()));
    if (binary) { // below 2^24, as every process id: a 0 byte at the top
        QCOMPARE(content.size(), 4);
        QVERIFY(content.contains('\0'));
    }

    const QString device = DeviceLock::deviceOf(sim.portName());
    const QString name = file == u"name" ? OpenFailureAdvice::lockFileName(device)
                                         : DeviceNumberLock::nameFor(device);
    QVERIFY(name.startsWith(u"LCK."));
    if (file == u"number") // a pseudo-terminal: major 136 and up, minor its number
        QVERIFY2(
            QRegularExpression(QStringLiteral("^LCK\\.\\d{3}\\.\\d{3}$")).match(name).hasMatch(),
            qPrintable(name));
    const QString path = QDir(folder.path()).filePath(name);
    {
        QFile lock(path);
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        QCOMPARE(lock.write(content), content.size());
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                 QFileDevice::FileModificationTime));
    }

    QString failure;
    try {
        const DeviceLock lock(sim.portName(), {folder.path()});
    } catch (const EComPort& e) {
        failure = e.text();
    }
    other.kill();
    other.waitForFinished();
    if (held) {
        QVERIFY2(failure.contains(qt_error_string(EBUSY)), qPrintable(failure));
        QVERIFY(QFileInfo::exists(path)); // kept
    } else {
        QCOMPARE(failure, QString());
        QVERIFY(!QFileInfo::exists(path)); // cleared
    }
}

void TestDeviceLock::lockByDeviceNumberIsWrittenWhileHeld()
{
    SimulatedNuv sim;
    QTemporaryDir folder;
    const QString device = DeviceLock::deviceOf(sim.portName());
    const QString path = QDir(folder.path()).filePath(DeviceNumberLock::nameFor(device));
    {
        DeviceLock lock(sim.portName(), {folder.path()});
        QCOMPARE(lock.numberLockFilePath(), path);
        QSerialPort serial;
        serial.setPortName(lock.device());
        QVERIFY(serial.open(QIODevice::ReadWrite));
        const DeviceLock::Hold held = lock.hold(serial);
        // lockdev's form: the id right-aligned in ten places, and a newline.
        QCOMPARE(readFile(path), QStringLiteral("%1\n").arg(::getpid(), 10).toLatin1());
        QVERIFY(DeviceLock::heldByLiveProgram(path));
        serial.close();
    }
    QVERIFY(!QFileInfo::exists(path)); // gone with the hold

    // A lockdev program that took the number while this one was opening: the port is
    // closed again and said to be in use; its lock file stays.
    DeviceLock lock(sim.portName(), {folder.path()});
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(other.waitForStarted());
    QVERIFY(writeFile(path, QStringLiteral("%1\n").arg(other.processId(), 10).toLatin1()));
    QSerialPort serial;
    serial.setPortName(lock.device());
    QVERIFY(serial.open(QIODevice::ReadWrite));
    try {
        const DeviceLock::Hold held = lock.hold(serial);
        QFAIL("held over another program's lock by number");
    } catch (const EComPort& e) {
        QVERIFY2(e.text().contains(qt_error_string(EBUSY)), qPrintable(e.text()));
    }
    QVERIFY(!serial.isOpen());
    QVERIFY(QFileInfo::exists(path));
    other.kill();
    other.waitForFinished();
}

void TestDeviceLock::lockFileThatCannotBeWritten()
{
    SimulatedNuv sim;
    QString text;
    {
        FileSizeLimit noFileMayGrow(0);
        text = openFailure(sim.portName());
    }
    QVERIFY2(text.startsWith(EComPort::OpenFailed), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("could not be written: %1").arg(qt_error_string(EFBIG))),
             qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("in use")), qPrintable(text));
    // No empty lock file is left to block the port.
    QVERIFY(!QFileInfo::exists(lockFileOf(sim.portName())));
    QCOMPARE(openFailure(sim.portName()), QString());
}

void TestDeviceLock::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("says");
    QTest::newRow("no name") << QString() << DeviceLock::noPortChosen();
    const QString tooLong = QStringLiteral("longer than the system allows");
    QTest::newRow("5000 characters") << QString(5000, u'a') << tooLong;
    QTest::newRow("one part longer than a file name")
        << QDir::tempPath() + u'/' + QString(300, u'a') << tooLong;
    QTest::newRow("a lock file name too long")
        << QDir::tempPath() + u'/' + QString(250, u'a') << tooLong;
}

void TestDeviceLock::refusedNames()
{
    QFETCH(QString, name);
    QFETCH(QString, says);
    const QString text = openFailure(name);
    QVERIFY2(text.startsWith(EComPort::OpenFailed), qPrintable(text.left(200)));
    QVERIFY2(text.contains(says), qPrintable(text.left(200)));
    QVERIFY2(!text.contains(QStringLiteral("in use")), qPrintable(text.left(200)));
    QVERIFY(text.size() < 400);
}

QTEST_GUILESS_MAIN(TestDeviceLock)
#include "tst_devicelock.moc"
