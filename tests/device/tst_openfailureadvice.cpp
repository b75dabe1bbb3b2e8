/*
 * Checks how a failed open of a serial port is turned first into a cause and then into a sentence
 * that tells the user what to do. Most tests call OpenFailureAdvice directly, with the group and
 * user name fixed by a subclass, or with its lock and process folders moved under a temporary
 * directory, so the expected sentences do not depend on the machine. The later tests go through
 * ComPort, where the advice travels as the second line of the exception's text. The last one opens
 * a simulated device twice in this process and relies on the real lock folders.
 */
#include "ComPort.h"
#include "OpenFailureAdvice.h"
#include "SimulatedNuv.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <grp.h>
#include <unistd.h>

using Cause = OpenFailureAdvice::Cause;

namespace {

// Access as the system would grant it to a user outside the device's group.
class AccessAdvice : public OpenFailureAdvice
{
public:
    // Set by the test before it asks for the remedy; empty means that no group would grant access.
    QString group;
    // The path is ignored. remedy() reaches this override through the virtual call, so the test
    // decides which group the sentence names.
    QString accessGroup(const QString&) const override { return group; }
    QString userName() const override { return QStringLiteral("jo"); }
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name and is not run as a test itself.
class TestOpenFailureAdvice : public QObject
{
    Q_OBJECT

private slots:
    void causeOfOpenFailure_data();
    void causeOfOpenFailure();
    void permissionDeniedNamesGroupAndCommand_data();
    void permissionDeniedNamesGroupAndCommand();
    void accessGroupReadFromTheFile();
    void lockFileName_data();
    void lockFileName();
    void inUseNamesTheHolder_data();
    void inUseNamesTheHolder();
    void absentPortWasUnplugged();
    void openFailureShowsRemedyOnSecondLine();
    void portHeldByAnotherLinkOfThisProgram();
};

void TestOpenFailureAdvice::causeOfOpenFailure_data()
{
    QTest::addColumn<QSerialPort::SerialPortError>("error");
    // The error code alone does not settle the cause: "permission denied", "busy" and "locked"
    // share PermissionError and differ in the text only.
    QTest::addColumn<QString>("text");
    QTest::addColumn<Cause>("cause");

    QTest::newRow("no such file") << QSerialPort::DeviceNotFoundError << qt_error_string(ENOENT)
                                  << Cause::NotFound;
    QTest::newRow("no such device")
        << QSerialPort::DeviceNotFoundError << qt_error_string(ENODEV) << Cause::NotFound;
    QTest::newRow("permission denied")
        << QSerialPort::PermissionError << qt_error_string(EACCES) << Cause::PermissionDenied;
    QTest::newRow("busy") << QSerialPort::PermissionError << qt_error_string(EBUSY) << Cause::InUse;
    // This text is not an errno message. A lock that cannot be taken points to another holder, so
    // it counts as in use, not as missing rights.
    QTest::newRow("locked") << QSerialPort::PermissionError
                            << QStringLiteral("Permission error while locking the device")
                            << Cause::InUse;
    // Failing to create the lock file says nothing about a holder, so this stays Unknown although
    // the text mentions a lock.
    QTest::newRow("no lock folder")
        << QSerialPort::UnsupportedOperationError
        << QStringLiteral("Failed to create a lock file for opening the device") << Cause::Unknown;
    QTest::newRow("other") << QSerialPort::OpenError << qt_error_string(EIO) << Cause::Unknown;
}

void TestOpenFailureAdvice::causeOfOpenFailure()
{
    QFETCH(QSerialPort::SerialPortError, error);
    QFETCH(QString, text);
    QFETCH(Cause, cause);
    QCOMPARE(OpenFailureAdvice::causeOf(error, text), cause);
    // An unknown cause has to give an empty remedy, so no misleading advice is shown.
    if (cause == Cause::Unknown)
        QCOMPARE(OpenFailureAdvice().remedy(cause, QStringLiteral("ttyFAKE0")), QString());
}

void TestOpenFailureAdvice::permissionDeniedNamesGroupAndCommand_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("remedy");
    QTest::newRow("group grants access")
        << "dialout"
        << "Only members of the group \"dialout\" may use /dev/ttyFAKE0: run \"sudo adduser jo "
           "dialout\", then log out and in again.";
    // With an empty group there is no adduser command to offer, so the sentence sends the user to
    // the administrator.
    QTest::newRow("no group to join")
        << ""
        << "Ask the administrator for read and write access to /dev/ttyFAKE0.";
}

void TestOpenFailureAdvice::permissionDeniedNamesGroupAndCommand()
{
    QFETCH(QString, group);
    QFETCH(QString, remedy);
    AccessAdvice advice;
    advice.group = group;
    // The bare name goes in and the full path /dev/ttyFAKE0 is expected in both sentences.
    QCOMPARE(advice.remedy(Cause::PermissionDenied, QStringLiteral("ttyFAKE0")), remedy);
}

void TestOpenFailureAdvice::accessGroupReadFromTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString device = dir.filePath(QStringLiteral("ttyFAKE0"));
    QVERIFY(writeFile(device, {}));
    QFile file(device);

    // Root's group is never offered, so as root give the file the group a serial port has.
    if (::geteuid() == 0) {
        // getgrnam() returns null when the system has no such group. Its result lies in static
        // storage, so it is used at once and not kept.
        const struct group* dialout = ::getgrnam("dialout");
        if (!dialout)
            QSKIP("no dialout group to hand the file to");
        // uid_t(-1) leaves the owner as it is; the group alone changes.
        QCOMPARE(::chown(QFile::encodeName(device).constData(), uid_t(-1), dialout->gr_gid), 0);
    }
    // Read back from the file after the possible chown, because for an ordinary user the group
    // depends on the account running the test.
    const QString owner = QFileInfo(device).group();
    // Not a repeat of the root check above: an ordinary user can also have group 0, and then no
    // name would be offered.
    if (QFileInfo(device).groupId() == 0)
        QSKIP("the file belongs to root's group");

    const OpenFailureAdvice advice;
    // Read and write for the group together are what makes the group worth naming.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                QFile::WriteGroup));
    QCOMPARE(advice.accessGroup(device), owner);
    // A group that may only read gains the user nothing.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QCOMPARE(advice.accessGroup(device), QString());
    // A file that does not exist gives an empty group, not an error.
    QCOMPARE(advice.accessGroup(dir.filePath(QStringLiteral("absent"))), QString());
    QVERIFY(!advice.userName().isEmpty());
}

void TestOpenFailureAdvice::lockFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("in the device folder") << "/dev/ttyFAKE0"
                                          << "LCK..ttyFAKE0";
    // The leading "/dev/" is dropped and the remaining slash becomes an underscore: "pts/0" gives
    // "pts_0".
    QTest::newRow("below /dev") << "/dev/pts/0"
                                << "LCK..pts_0";
    // Outside /dev the whole path is kept, so its leading slash becomes an underscore too.
    QTest::newRow("elsewhere") << "/tmp/x/ttyFAKE0"
                               << "LCK.._tmp_x_ttyFAKE0";
}

void TestOpenFailureAdvice::lockFileName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(OpenFailureAdvice::lockFileName(path), name);
}

void TestOpenFailureAdvice::inUseNamesTheHolder_data()
{
    QTest::addColumn<QByteArray>("lock");    // the LCK..ttyFAKE0 file; none when empty
    QTest::addColumn<bool>("openElsewhere"); // process 777 ("screen") has the device open
    QTest::addColumn<QString>("holder");     // empty: nobody named

    // Process 4242 is "minicom"; process 999 has ended.
    QTest::newRow("Qt lock file") << QByteArray("4242\nminicom\nhost\n") << false
                                  << "minicom (process 4242)";
    // Here the number is padded with blanks and shares its line with the program and the user, so
    // the parser must skip the blanks and stop after the digits.
    QTest::newRow("uucp lock file")
        << QByteArray("      4242 minicom jo\n") << false << "minicom (process 4242)";
    // This lock holds a number alone, so the name "minicom" has to come from the process folder's
    // 4242/comm.
    QTest::newRow("lock beats open file")
        << QByteArray("4242\n") << true << "minicom (process 4242)";
    QTest::newRow("no lock, open file") << QByteArray() << true << "screen (process 777)";
    // Process 999 has no folder under the process folder, so its lock is passed over and the
    // search goes on to the open files.
    QTest::newRow("stale lock, open file") << QByteArray("999\n") << true << "screen (process 777)";
    QTest::newRow("unreadable lock") << QByteArray("\x01\x02garbage") << false << "";
    QTest::newRow("nothing tells") << QByteArray() << false << "";
}

void TestOpenFailureAdvice::inUseNamesTheHolder()
{
    QFETCH(QByteArray, lock);
    QFETCH(bool, openElsewhere);
    QFETCH(QString, holder);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Resolves symbolic links in the temporary path, so the device and the link made to it below
    // are spelled the same way.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString device = root + QStringLiteral("/dev/ttyFAKE0");
    QVERIFY(writeFile(device, {}));
    OpenFailureAdvice::Places places;
    places.lockFolders = {root + QStringLiteral("/run/lock"), root + QStringLiteral("/var/lock")};
    places.processFolder = root + QStringLiteral("/proc");

    QVERIFY(writeFile(places.processFolder + QStringLiteral("/4242/comm"), "minicom\n"));
    QVERIFY(writeFile(places.processFolder + QStringLiteral("/777/comm"), "screen\n"));
    // A plain file among the descriptors: an entry that does not lead to the device must not make
    // process 777 the holder.
    QVERIFY(writeFile(places.processFolder + QStringLiteral("/777/fd/0"), {}));
    QVERIFY(writeFile(places.processFolder + QStringLiteral("/self/comm"), "tst\n"));
    if (openElsewhere) {
        QVERIFY(QDir().mkpath(places.processFolder + QStringLiteral("/777/fd")));
        // Imitates the system's process folder, where an open descriptor is a link to the file.
        QVERIFY(QFile::link(device, places.processFolder + QStringLiteral("/777/fd/5")));
    }
    // The lock goes into the second folder, so the search has to go on after finding nothing in
    // the first.
    if (!lock.isEmpty())
        QVERIFY(writeFile(places.lockFolders.at(1) + u'/' + OpenFailureAdvice::lockFileName(device),
                          lock));

    const OpenFailureAdvice advice(places);
    QCOMPARE(advice.holderOf(device), holder);
    const QString remedy = advice.remedy(Cause::InUse, device);
    if (holder.isEmpty())
        QCOMPARE(remedy, "Another program is using " + device + ": close it there first.");
    else
        QCOMPARE(remedy, device + " is in use by " + holder + ": close it there first.");
}

void TestOpenFailureAdvice::absentPortWasUnplugged()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("ttyFAKE7"));
    QCOMPARE(OpenFailureAdvice().remedy(Cause::NotFound, missing),
             missing + " is not there: the adapter was unplugged, or the port does not exist. "
                       "Plug it in or choose another port.");
    // A bare name stands for the device folder's file.
    QVERIFY(OpenFailureAdvice()
                .remedy(Cause::NotFound, QStringLiteral("ttyFAKE7"))
                .startsWith(QStringLiteral("/dev/ttyFAKE7 is not there")));
}

void TestOpenFailureAdvice::openFailureShowsRemedyOnSecondLine()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("ttyFAKE7"));
    ComPort port;
    port.setPort(missing);
    try {
        port.setConnected(true);
        // QFAIL returns from the test and throws nothing, so the handler below cannot swallow it.
        QFAIL("opening an absent port succeeded");
    } catch (const EComPort& e) {
        const QString first = QStringLiteral("Unable to open com port (No such file or directory)");
        QCOMPARE(e.text(), first + u'\n' + OpenFailureAdvice().remedy(Cause::NotFound, missing));
        QCOMPARE(e.reason(), EComPort::OpenFailed);
    }
    QVERIFY(!port.connected());
}

void TestOpenFailureAdvice::portHeldByAnotherLinkOfThisProgram()
{
    // Two links on one port in this process: the second learns that this program holds it.
    SimulatedNuv sim;
    ComPort first;
    ComPort second;
    first.setPort(sim.portName());
    second.setPort(sim.portName());
    first.setConnected(true);
    // Qt's lock file is where the advice looks for it.
    const QString lockName = OpenFailureAdvice::lockFileName(sim.portName());
    QVERIFY(QFile::exists("/run/lock/" + lockName) || QFile::exists("/var/lock/" + lockName));
    try {
        second.setConnected(true);
        QFAIL("a port in use was shared");
    } catch (const EComPort& e) {
        const QStringList lines = e.text().split(u'\n');
        QCOMPARE(lines.size(), 2);
        // The reason in brackets is left open; just the start of the line is fixed.
        QVERIFY2(lines[0].startsWith(QStringLiteral("Unable to open com port (")), e.what());
        QCOMPARE(lines[1], OpenFailureAdvice::heldHere(sim.portName(), sim.portName()));
        QVERIFY(e.heldByThisProgram());
    }
}

QTEST_MAIN(TestOpenFailureAdvice)
#include "tst_openfailureadvice.moc"
