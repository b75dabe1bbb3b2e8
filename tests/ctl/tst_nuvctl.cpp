#include "DeviceLock.h"
#include "MisbehavingServer.h"
#include "NuvctlProcess.h"
#include "OpenFailureAdvice.h"
#include "ParameterFieldTable.h"
#include "ParameterSet.h"
#include "PcClockState.h"
#include "ResourceTexts.h"
#include "SerialServerProcess.h"
#include "SimulatedNuv.h"
#include "TestBytes.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using Result = NuvctlResult;

// The default environment is evaluated anew at each call, so it includes the XDG_DATA_HOME that
// init() has just set. A caller that passes its own environment has to start from
// systemEnvironment() too, or nuvctl would keep its logbook outside the test's folder.
Result runNuvctl(const QStringList& arguments,
                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    return runNuvctlProgram(QStringLiteral(NUVCTL_PATH), arguments, env);
}

// nuvctl with arguments, started by a shell script that refers to it as "$@".
Result runInShell(const QString& script, const QStringList& arguments,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    // The word after the script becomes $0, so "$@" starts with the path of nuvctl and the
    // arguments follow unsplit. Scripts should start it with exec: nuvctl then replaces the shell,
    // and its own exit or death by signal is what QProcess reports.
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("/bin/sh"),
                  QStringList{"-c", script, "sh", QStringLiteral(NUVCTL_PATH)} + arguments);
    // QVERIFY cannot be used here, because it leaves the function with a bare return and this one
    // returns a value. A hang therefore ends the whole test program.
    if (!process.waitForFinished(60000))
        qFatal("nuvctl did not finish");
    Result r;
    // A death by signal becomes -1, a value no normal exit can give, so that a crash cannot pass
    // for one of the expected statuses.
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

// nuvctl with its standard streams as a script has them: input from bytes (a pipe) or from a
// file, output to a pipe (kept as bytes) or to a file.
struct RawResult
{
    // Stays -1 when nuvctl did not exit normally, as in runInShell().
    int exitCode = -1;
    // Kept undecoded, since a parameter set is binary and a conversion to text would alter bytes
    // such as FF. Empty when the output went to a file.
    QByteArray out;
    QString err;
};

// A non-empty inputFile takes precedence and input is then ignored. Leaving both empty gives
// nuvctl a pipe that is at its end from the start, not the test's own standard input.
RawResult runWithStreams(const QStringList& arguments, const QByteArray& input,
                         const QString& inputFile = {}, const QString& outputFile = {})
{
    // The redirections have to be set before start(), since the child gets its streams at that
    // moment.
    QProcess process;
    if (!inputFile.isEmpty())
        process.setStandardInputFile(inputFile);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(NUVCTL_PATH), arguments);
    if (!process.waitForStarted())
        qFatal("nuvctl did not start");
    // Closing the channel is what gives nuvctl the end of its input. Without it a command reading
    // "-" could wait for more bytes until the 60 seconds are over. With a file as input there is
    // no pipe to write to.
    if (inputFile.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(60000))
        qFatal("nuvctl did not finish");
    RawResult r;
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

// A terminal for a test: the far side of a pseudo-terminal, by its path.
class Terminal
{
public:
    // openpty() sets both descriptors or neither. If it fails, the path stays empty, which the
    // test has to check before using it.
    Terminal()
    {
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) == 0)
            m_path = QString::fromLocal8Bit(::ttyname(m_slave));
    }
    // Testing the master end is enough, because the two ends are opened together. Both stay open
    // as long as the object lives, so that the path keeps naming a live terminal while nuvctl
    // runs.
    ~Terminal()
    {
        if (m_master >= 0) {
            ::close(m_slave);
            ::close(m_master);
        }
    }
    // A copy would close the same two descriptors a second time.
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    QString path() const { return m_path; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

// A file on a full file system: a small tmpfs filled up when we are root and may mount,
// else the system's full device.
class FullFile
{
public:
    // The mount covers the temporary folder, so a file system of 16 KiB lies at its path. When the
    // user is not root or the mount is refused, the constructor changes nothing and m_path keeps
    // its default.
    FullFile()
    {
        const QByteArray folder = QFile::encodeName(m_dir.path());
        if (::geteuid() == 0 && ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=16k") == 0) {
            m_mounted = true;
            QFile filler(m_dir.filePath("filler"));
            if (filler.open(QIODevice::WriteOnly)) {
                const QByteArray block(1024, 'x');
                // QFile buffers, so a write() can succeed although the disk is full. The flush()
                // after each 1024-byte block brings the failure to light and ends the loop when
                // there is no room left.
                while (filler.write(block) == block.size() && filler.flush()) {
                }
            }
            // The file is not created here: the shell's redirection does that. Its name can still
            // be entered in the full file system, but data written to it finds no space.
            m_path = m_dir.filePath("out");
        }
    }
    ~FullFile()
    {
        // This body runs before m_dir is destroyed, so the folder is uncovered before
        // QTemporaryDir removes it. MNT_DETACH lets the unmount succeed even if something still
        // has a file open there.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    // A copy would unmount the folder a second time.
    FullFile(const FullFile&) = delete;
    FullFile& operator=(const FullFile&) = delete;

    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    // Used as it stands unless the tmpfs was mounted. Writes to this device fail with "no space
    // left", as on a full disk.
    QString m_path = QStringLiteral("/dev/full");
};

// Reserved bytes, a flag byte of 2 and an output format without an item: all must travel
// exactly as they are.
ParameterSet unusualSet()
{
    // Byte i holds 0xA0 + i, so a byte that was moved, swapped or zeroed shows at once. For
    // example, offset_x at bytes 11 to 14 reads AB AC AD AE.
    ParameterSet set{};
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = static_cast<std::uint8_t>(0xA0 + i);
    // The position comes from the field table by name. The result of find() is used unchecked, so
    // both names must stay in the table.
    set[ParameterFieldTable::find(u"digital_input")->position] = 2;
    set[ParameterFieldTable::find(u"rs232_mode")->position] = 9;
    return set;
}

// The parameter file of the factory defaults, as the window saves it on a fresh start.
const QByteArray DefaultFile =
    QByteArray::fromHex("0000000004000001000164FFFEBFB00000000A00000A000F00190032005A009800E1"
                        "0172025864FFFEBFB0000064FFFEBFB000");

// The array is taken by value and detached on the first change, so DefaultFile itself stays as it
// is and calls can be nested. The position must lie within the array; of value, the low eight bits
// are stored.
QByteArray withByte(QByteArray bytes, int pos, int value)
{
    bytes[pos] = char(value);
    return bytes;
}

QByteArray withBytes(QByteArray bytes, int pos, const char* hex)
{
    // As many bytes are replaced as the hex text holds, so the length stays 51 provided they fit
    // behind pos. For example, "03e7" at 24 overwrites bytes 24 and 25.
    const QByteArray value = QByteArray::fromHex(hex);
    bytes.replace(pos, value.size(), value);
    return bytes;
}

} // namespace

// Each private slot is a test that Qt Test finds by name, and a slot of the same name with _data
// fills its table of rows. The tests share no state except the members that init() builds, so they
// can run alone or in any order.
class TestNuvctl : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void helpListsEveryCommandAndVersion();
    void usageErrors_data();
    void usageErrors();
    void portsListsWithoutError();

    void readSavesAndPrintsTheDeviceSet();
    void readFromSilentDevice();
    void absentPortEndsWithOpenFailure_data();
    void absentPortEndsWithOpenFailure();

    void writeLeavesTheFileOnTheDevice();
    void writeRefusesAnythingButAParameterFile_data();
    void writeRefusesAnythingButAParameterFile();
    void ctrlCStopsWriteBetweenBytes();
    void terminateLetsWriteFinish();
    void stopWhileTheLinkOpensSendsNothing_data();
    void stopWhileTheLinkOpensSendsNothing();
    void twoProgramsOnOneNetworkPort();

    void clockAtSendsDateThenTime_data();
    void clockAtSendsDateThenTime();
    void clockInStepWithTheSecond_data();
    void clockInStepWithTheSecond();
    void clockRefusesThePcClockUnlessItIsRight();

    void show_data();
    void show();
    void diff_data();
    void diff();
    void set_data();
    void set();
    void setRefusesWhatAFieldDoesNotTake_data();
    void setRefusesWhatAFieldDoesNotTake();
    void readToStandardOutput();
    void standardInput_data();
    void standardInput();
    void noBytesToOrFromATerminal_data();
    void noBytesToOrFromATerminal();
    void everyJsonKeyIsDocumented();
    void manualPageFollowsTheTables();
    void aDamagedLogbookIsSetAsideAndSaid();

    void savesRefuseWhatIsNotAFile_data();
    void savesRefuseWhatIsNotAFile();
    void lostOutputIsAnError_data();
    void lostOutputIsAnError();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void nameWithAnInvalidByte_data();
    void nameWithAnInvalidByte();

private:
    // Valid between init() and cleanup() only, as it uses m_dir. An empty name gives the folder
    // itself.
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Plays the device on a port of its own and records what arrives. A new one per row means that
    // the received bytes and the count of writes start at nothing.
    std::unique_ptr<SimulatedNuv> m_device;
    // Holds the files of one row together with nuvctl's logbook, and removes them when it is
    // reset.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Milliseconds since the epoch. Adding a record's elapsedMs turns the simulator's own time
    // into wall time, which the clock test compares with the second sent.
    qint64 m_wallAtDeviceStart = 0;
};

void TestNuvctl::init()
{
    // Taken before the simulator's own start, so wall times derived from its records are
    // never later than the truth.
    m_wallAtDeviceStart = QDateTime::currentMSecsSinceEpoch();
    m_device = std::make_unique<SimulatedNuv>();
    m_dir = std::make_unique<QTemporaryDir>();
    // A failure here keeps the test body from running. The variable set below belongs to the test
    // process itself, so child processes started later inherit it, also those started without an
    // explicit environment.
    QVERIFY(m_dir->isValid());
    // Each case's nuvctl keeps its logbook in the case's folder.
    qputenv("XDG_DATA_HOME", path("data").toLocal8Bit());
}

void TestNuvctl::cleanup()
{
    // Qt Test calls this after a failed row as well, so neither the simulated port nor the folder
    // outlives its row.
    m_device.reset();
    m_dir.reset();
}

void TestNuvctl::helpListsEveryCommandAndVersion()
{
    const Result help = runNuvctl({"--help"});
    QCOMPARE(help.exitCode, 0);
    // The pattern wants the name indented by two spaces at the start of a line and followed by a
    // space or the line's end. A mention in running text, or a longer word that begins with "set",
    // does not count.
    for (const char* command :
         {"ports", "read", "write", "clock", "show", "diff", "set", "log", "restore", "check"})
        QVERIFY2(help.out.contains(QRegularExpression(QStringLiteral("^  %1( |$)").arg(command),
                                                      QRegularExpression::MultilineOption)),
                 command);
    QVERIFY(help.err.isEmpty());

    const Result version = runNuvctl({"--version"});
    QCOMPARE(version.exitCode, 0);
    // NUV_VERSION is a string literal from the build, joined to the text before it by the
    // compiler, so program and test must be built with the same value.
    QCOMPARE(version.out.trimmed(), QStringLiteral("nuvctl " NUV_VERSION));
}

// Ports such as fake-port do not exist. As a port that fails to open ends in status 1, the
// expected 2 also shows that the arguments were judged first.
void TestNuvctl::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"format"};
    QTest::newRow("unknown option") << QStringList{"show", "--verbose", "x.NUI"};
    QTest::newRow("option of another command") << QStringList{"show", "-p", "fake-port", "x.NUI"};
    QTest::newRow("read without port") << QStringList{"read"};
    QTest::newRow("read with empty port") << QStringList{"read", "-p", ""};
    QTest::newRow("network port without number") << QStringList{"read", "-p", "socket://station"};
    QTest::newRow("network port of unknown kind")
        << QStringList{"clock", "-p", "telnet://station:23"};
    QTest::newRow("write without file") << QStringList{"write", "-p", "fake-port"};
    QTest::newRow("diff with one file") << QStringList{"diff", "a.NUI"};
    QTest::newRow("set without assignment") << QStringList{"set", "a.NUI"};
    // Each option is valid alone, so the row is about the two together. In the next row the month
    // 13 makes a well-formed text into an impossible date.
    QTest::newRow("clock with two modes") << QStringList{"clock", "-p", "x", "--utc", "--local"};
    QTest::newRow("clock --at malformed")
        << QStringList{"clock", "-p", "x", "--at", "2026-13-01 00:00:00"};
    QTest::newRow("clock --at without time")
        << QStringList{"clock", "-p", "x", "--at", "2026-01-01"};
    // The device's year byte holds 2000 to 2255 only; 1999 would become 2255.
    QTest::newRow("clock --at 1999")
        << QStringList{"clock", "-p", "x", "--at", "1999-12-31 23:59:59"};
    QTest::newRow("clock --at 2256")
        << QStringList{"clock", "-p", "x", "--at", "2256-01-01 00:00:00"};
}

// Standard output must stay empty so that a script capturing it does not take a complaint for a
// result.
void TestNuvctl::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Result r = runNuvctl(arguments);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.startsWith("nuvctl: "));
}

void TestNuvctl::portsListsWithoutError()
{
    // Pseudo-terminals are never listed, so only the form can be checked: a name first.
    const Result r = runNuvctl({"ports"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    // On a machine without serial ports the output may be empty and the loop then checks nothing.
    // A line starting with a blank or a tab would mean a port listed without its name.
    for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts))
        QVERIFY2(!line.startsWith('\t') && !line.startsWith(' '), qPrintable(line));
}

void TestNuvctl::readSavesAndPrintsTheDeviceSet()
{
    // Unusual bytes make the comparison strict: a read that decoded the set and encoded it again
    // might turn the flag byte 2 into 0 or drop reserved bytes.
    const ParameterSet deviceSet = unusualSet();
    m_device->setParameterSet(deviceSet);
    const QString file = path("station.NUI");
    const Result r = runNuvctl({"read", "-p", m_device->portName(), "-o", file, "--json"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readFile(file), toBytes(deviceSet));
    // Standard output carries only the JSON; the message goes beside it.
    QCOMPARE(r.err, QStringLiteral("Parameter read successful...\n"));
    QJsonParseError error{};
    // fromJson() wants the whole text to be one document, so a message mixed into standard output
    // would show as a parse error two lines on.
    const QJsonObject json = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The four bytes are the high byte first and signed. AB AC AD AE is 2880220590 unsigned, and
    // as its top bit is set, subtracting 2^32 gives -1414746706.
    QCOMPARE(json.value("offset_x").toInteger(), qint64(0xABACADAE - 0x100000000));
    // The default of true makes a missing key fail. With a default of false, an absent
    // digital_input would look like a flag that is off.
    QCOMPARE(json.value("digital_input").toBool(true), false);
    QCOMPARE(json.value("rs232_mode").toInt(), 9);

    // Only to a file: the message is the result.
    const Result toFile = runNuvctl({"read", "-p", m_device->portName(), "-o", file});
    QCOMPARE(toFile.exitCode, 0);
    QCOMPARE(toFile.out, QStringLiteral("Parameter read successful...\n"));
    QVERIFY(toFile.err.isEmpty());
}

void TestNuvctl::readFromSilentDevice()
{
    // The simulator takes the request but gives no answer, so the command has to end by its own
    // time limit. The file must not exist afterwards, not even empty, or it could be mistaken for
    // a saved set.
    m_device->setFault(SimulatedNuv::Fault::Silent);
    const QString file = path("never.NUI");
    const Result r = runNuvctl({"read", "-p", m_device->portName(), "-o", file});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("NUV does not respond!\n"));
    QVERIFY(r.out.isEmpty());
    QVERIFY(!QFile::exists(file));
}

void TestNuvctl::absentPortEndsWithOpenFailure_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("read") << "read";
    QTest::newRow("write") << "write";
    QTest::newRow("clock") << "clock";
}

void TestNuvctl::absentPortEndsWithOpenFailure()
{
    QFETCH(QString, command);
    // The file is a good one, so that write gets as far as opening the port. A bad file would end
    // it earlier with status 2 and the port would not be tested.
    QVERIFY(writeFile(path("ok.NUI"), DefaultFile));
    QStringList arguments{command, "-p", path("no-such-port")};
    if (command == "write")
        arguments << path("ok.NUI");
    // Without the option a clock command on such a machine also ends in 1, but for the state of
    // its clock and with another text.
    if (command == "clock")
        arguments << "--unsynchronised-ok"; // these machines' clocks are not synchronised
    const Result r = runNuvctl(arguments);
    QCOMPARE(r.exitCode, 1);
    // The link's text first, then what to do about it.
    const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
    // Exactly two lines are expected, so a further message added to this failure has to be
    // reflected here.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), QStringLiteral("Unable to open com port (No such file or directory)"));
    QVERIFY2(lines.last().contains(QStringLiteral("unplugged")), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

void TestNuvctl::writeLeavesTheFileOnTheDevice()
{
    // The real pace: about 11.5 s.
    const ParameterSet fileSet = unusualSet();
    QVERIFY(writeFile(path("new.NUI"), toBytes(fileSet)));
    const Result r = runNuvctl({"write", "--force", "-p", m_device->portName(), path("new.NUI")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Parameter write successful...\n"));
    QVERIFY2(r.err.isEmpty(), "no progress when standard error is not a terminal");
    QCOMPARE(m_device->writesCompleted(), 1);
    QCOMPARE(toBytes(m_device->lastWritten()), toBytes(fileSet));
}

void TestNuvctl::writeRefusesAnythingButAParameterFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // null: do not create
    // The lengths lie one byte to either side of the valid 51. Write is stricter than show and
    // diff, which take the first 51 bytes of a longer file.
    QTest::newRow("50 bytes") << "short.NUI" << DefaultFile.left(50);
    // The zero is added as a char. As a string literal it would add nothing and the row would test
    // a valid file.
    QTest::newRow("52 bytes") << "long.NUI" << DefaultFile + '\0';
    QTest::newRow("empty") << "empty.NUI" << QByteArray("");
    QTest::newRow("missing") << "missing.NUI" << QByteArray();
    // An empty name makes path() return the test's folder, which exists but cannot be read as a
    // file.
    QTest::newRow("a folder") << "" << QByteArray();
}

void TestNuvctl::writeRefusesAnythingButAParameterFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    // QByteArray("") is empty but not null, so that row gets a file of zero bytes, while the rows
    // with QByteArray() get none.
    if (!content.isNull())
        QVERIFY(writeFile(path(name), content));
    const Result r = runNuvctl({"write", "-p", m_device->portName(), path(name)});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith("Error while loading parameter set! ("), qPrintable(r.err));
    // Gives bytes sent by mistake time to arrive; checking at once could miss them.
    QTest::qWait(50);
    QVERIFY(m_device->receivedBytes().empty());
}

void TestNuvctl::ctrlCStopsWriteBetweenBytes()
{
    QVERIFY(writeFile(path("new.NUI"), DefaultFile));
    QProcess process;
    process.start(QStringLiteral(NUVCTL_PATH),
                  {"write", "-p", m_device->portName(), path("new.NUI")});
    QVERIFY(process.waitForStarted());
    // The signal has to come after sending began and well before its end. The whole frame is 3
    // command bytes and 51 bytes of the set, 54 in all, and eight of them have arrived here.
    QVERIFY(m_device->waitForReceived(3 + 5, 5000)); // the command and a few bytes
    ::kill(pid_t(process.processId()), SIGINT);
    // Five seconds is less than the rest of the frame would need at the real pace, about 10 s for
    // the other 46 bytes. A nuvctl that ignored the signal and finished writing would fail here.
    QVERIFY(process.waitForFinished(5000));
    // NormalExit means that nuvctl caught the signal and ended itself. The status is then 128 plus
    // the signal's number, 2 for SIGINT, as a shell would report it.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains("partial parameter set"));
    QCOMPARE(m_device->writesCompleted(), 0);
    // The simulator gets a moment to take in what was still under way before the total is compared
    // with the full 54 bytes.
    QTest::qWait(400);
    QVERIFY(m_device->receivedBytes().size() < 3 + 51);
}

void TestNuvctl::terminateLetsWriteFinish()
{
    // A logout sends SIGTERM and then SIGHUP: the write still ends with the whole set on the
    // device, and the status is the first signal's.
    QVERIFY(writeFile(path("new.NUI"), DefaultFile));
    QProcess process;
    process.start(QStringLiteral(NUVCTL_PATH),
                  {"write", "-p", m_device->portName(), path("new.NUI")});
    QVERIFY(process.waitForStarted());
    QVERIFY(m_device->waitForReceived(3 + 5, 5000));
    ::kill(pid_t(process.processId()), SIGTERM);
    // Waiting for a ninth byte lets SIGHUP arrive while the write is going on after SIGTERM, so
    // both signals meet a transfer in progress.
    QVERIFY(m_device->waitForReceived(3 + 6, 5000));
    ::kill(pid_t(process.processId()), SIGHUP);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // 128 plus 15 for SIGTERM. If the later signal decided, SIGHUP with number 1 would give 129.
    QCOMPARE(process.exitCode(), 143);
    QCOMPARE(m_device->writesCompleted(), 1);
    QCOMPARE(toBytes(m_device->lastWritten()), DefaultFile);
    // The result is still announced as a success on standard output, and the signal is named apart
    // from it on standard error. The status alone does not tell whether the device has the whole
    // set.
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), Resource::WriteSuccessful + '\n');
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains("SIGTERM"));
}

void TestNuvctl::stopWhileTheLinkOpensSendsNothing_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("status");
    // Both statuses are 128 plus the signal's number, the same as when the signal arrives during
    // the transfer.
    QTest::newRow("Ctrl+C") << SIGINT << 130;
    QTest::newRow("SIGTERM") << SIGTERM << 143;
}

void TestNuvctl::stopWhileTheLinkOpensSendsNothing()
{
    // A network port whose server agrees only after a second and a half: a stop meanwhile
    // ends the command at once, and the device never gets the frame.
    QFETCH(int, signal);
    QFETCH(int, status);
    // The server stands between nuvctl and the simulator and holds back its agreement for 1500 ms.
    // That leaves a window in which the connection exists but the frame may not yet be sent.
    MisbehavingServer server(MisbehavingServer::Kind::SlowAgreement, m_device->portName(), 1500);
    QVERIFY(writeFile(path("new.NUI"), DefaultFile));
    QProcess process;
    process.start(QStringLiteral(NUVCTL_PATH), {"write", "-p", server.portName(), path("new.NUI")});
    QVERIFY(process.waitForStarted());
    // One connection means that nuvctl has reached the server and is waiting for its agreement. A
    // signal sent before that would test the start of the program instead of the opening of the
    // link.
    QTRY_VERIFY(server.connections() == 1);
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.startsWith(Resource::WriteStoppedBeforeSending.toString() + u'\n'),
             qPrintable(err));
    // The warning about a partial set belongs to a stop during the transfer. Here nothing was
    // sent, so the device still has the set it had.
    QVERIFY2(!err.contains("partial"), qPrintable(err));
    QTest::qWait(1700); // past the server's agreement
    QVERIFY(m_device->receivedBytes().empty());
}

void TestNuvctl::twoProgramsOnOneNetworkPort()
{
    // Behind ser2net with kickolduser, a second client would take the port over. Here the
    // second nuvctl, naming the server by another name, is refused with the holder's name and
    // the first completes.
    if (SerialServerProcess::program(SerialServerProcess::Kind::Ser2NetRaw).isEmpty())
        QSKIP("ser2net is not installed");
    SerialServerProcess server(SerialServerProcess::Kind::Ser2NetRaw, m_device->portName());
    QString error;
    // The server's own reason is passed on as the failure text, since a server that does not start
    // says nothing about nuvctl.
    QVERIFY2(server.start(&error), qPrintable(error));
    m_device->setParameterSet(unusualSet());
    QProcess first;
    first.start(QStringLiteral(NUVCTL_PATH), {"read", "-p", server.portName()});
    QVERIFY(first.waitForStarted());
    // Read while the process runs, because QProcess gives 0 as the process ID once it has
    // finished. The second program's message must name this number.
    const qint64 holder = first.processId();
    // The three request bytes on the device prove that the first program holds the port. Started
    // earlier, the second could win the race and the roles would be reversed.
    QVERIFY(m_device->waitForReceived(3, 5000));
    const Result second =
        runNuvctl({"read", "-p", QStringLiteral("socket://localhost:%1").arg(server.tcpPort())});
    QVERIFY(first.waitForFinished(30000));
    QCOMPARE(first.exitCode(), 0);
    // The first read has no -o, so the values take standard output and the message is looked for
    // on standard error.
    QVERIFY(QString::fromUtf8(first.readAllStandardError()).contains(Resource::ReadSuccessful));
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains(QStringLiteral("is in use by nuvctl (process %1): close it there "
                                                "first.")
                                     .arg(holder)),
             qPrintable(second.err));
    // Three bytes are one read request. Any more would mean that the refused program also got
    // through to the device.
    QCOMPARE(m_device->receivedBytes().size(), std::size_t(3));
}

// Each frame has six bytes: 02, day, month and years since 2000 for the date, or 01, hour, minute
// and second for the time, both closed by FF 1B. So 24 May 2002 is 02 18 05 02 FF 1B and 13:05:09
// is 01 0D 05 09 FF 1B.
void TestNuvctl::clockAtSendsDateThenTime_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<QByteArray>("frames");
    QTest::newRow("24 May 2002") << "2002-05-24 13:05:09"
                                 << QByteArray::fromHex("02180502FF1B"
                                                        "010D0509FF1B");
    QTest::newRow("midnight") << "2027-01-01 00:00:00"
                              << QByteArray::fromHex("0201011BFF1B"
                                                     "01000000FF1B");
    // On this Sunday the zone set in the test goes from 02:00 straight to 03:00, so 02:30 does not
    // exist there. It has to be sent as typed, as 02 1E 00, not moved by an hour.
    QTest::newRow("an hour the PC's zone skips") << "2026-03-29 02:30:00"
                                                 << QByteArray::fromHex("021D031AFF1B"
                                                                        "01021E00FF1B");
    QTest::newRow("first second of 2000") << "2000-01-01 00:00:00"
                                          << QByteArray::fromHex("02010100FF1B"
                                                                 "01000000FF1B");
    // The largest year byte is 255, or FF, the same as the first closing byte. The frame therefore
    // has FF twice and must still be sent at its full length.
    QTest::newRow("last second of 2255") << "2255-12-31 23:59:59"
                                         << QByteArray::fromHex("021F0CFFFF1B"
                                                                "01173B3BFF1B");
}

void TestNuvctl::clockAtSendsDateThenTime()
{
    QFETCH(QString, at);
    QFETCH(QByteArray, frames);
    // A zone with daylight saving, whose change must not matter.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The zone is spelled out as a POSIX rule, so the test does not depend on time zone files
    // being installed: one hour ahead of UTC, summer time from the last Sunday in March to the
    // last in October.
    env.insert("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    const Result r = runNuvctl({"clock", "-p", m_device->portName(), "--at", at}, env);
    QCOMPARE(r.exitCode, 0);
    // The program's exit does not mean that the simulator has already taken in the last bytes,
    // hence the wait for both frames of six.
    QVERIFY(m_device->waitForReceived(12, 2000));
    // Compared as hex text, so that a failure prints readable bytes.
    QCOMPARE(toBytes(m_device->receivedBytes()).toHex(), frames.toHex());
    QCOMPARE(r.out, "Date and time set to " + at + "\n");
}

// In a POSIX TZ the sign is reversed: IST-5:30 lies five and a half hours ahead of UTC, hence
// 19800 seconds. The second row uses the same zone with --utc to show that it then has no effect.
void TestNuvctl::clockInStepWithTheSecond_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("timeZone"); // POSIX TZ of the program
    QTest::addColumn<int>("offsetSecs");   // what the device must be ahead of UTC
    QTest::newRow("default is UTC") << ""
                                    << "UTC0" << 0;
    QTest::newRow("--utc, whatever the zone") << "--utc"
                                              << "IST-5:30" << 0;
    QTest::newRow("--local") << "--local"
                             << "IST-5:30" << 5 * 3600 + 1800;
}

void TestNuvctl::clockInStepWithTheSecond()
{
    QFETCH(QString, option);
    QFETCH(QString, timeZone);
    QFETCH(int, offsetSecs);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TZ", timeZone);
    // These machines' clocks are not synchronised; the check itself is tested in-process.
    QStringList arguments{"clock", "-p", m_device->portName(), "--unsynchronised-ok"};
    if (!option.isEmpty())
        arguments << option;

    // Taken before the program starts, so whatever second nuvctl picks for the device has to begin
    // after this moment.
    const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
    const Result r = runNuvctl(arguments, env);
    QCOMPARE(r.exitCode, 0);
    QVERIFY(m_device->waitForReceived(12, 2000));
    // The records with their times and the plain bytes are taken one after the other, and the
    // indexes found in the bytes are used for both.
    const auto received = m_device->received();
    const std::vector<std::uint8_t> bytes = m_device->receivedBytes();

    // Date first, then time, both frames whole. On a machine so busy that the date frame
    // overran its second, the program sends a date again for the next one: the last date
    // frame counts.
    QVERIFY(bytes.size() >= 12 && bytes.size() % 6 == 0);
    // Counted from the end, so extra date frames in front do no harm. With 18 bytes t is 12 and d
    // is 6, and the frame at 0 is the date that was overtaken.
    const std::size_t t = bytes.size() - 6; // the time frame
    const std::size_t d = t - 6;            // the date frame that goes with it
    for (std::size_t frame = 0; frame < t; frame += 6)
        QCOMPARE(int(bytes[frame]), 0x02);
    QCOMPARE(int(bytes[t]), 0x01);
    // Bytes 4 and 5 of a frame are its closing pair. Checking them in both frames shows that the
    // split into sixes is right before the numbers are read.
    QCOMPARE(toBytes(bytes).mid(qsizetype(d) + 4, 2).toHex(), QByteArray("ff1b"));
    QCOMPARE(toBytes(bytes).mid(qsizetype(t) + 4, 2).toHex(), QByteArray("ff1b"));

    // The moment the frames carry, as the device's clock (UTC plus the offset).
    const QDate date(2000 + bytes[d + 3], bytes[d + 2], bytes[d + 1]);
    const QTime time(bytes[t + 1], bytes[t + 2], bytes[t + 3]);
    QVERIFY(date.isValid() && time.isValid());
    // The frames are read as if they were UTC and the offset is then taken off. With IST, a device
    // time of 17:30:00 minus 19800 s is the true moment 12:00:00 UTC. Reading them as local time
    // would bring in the zone of the test machine.
    const qint64 momentMs =
        QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - qint64(offsetSecs) * 1000;
    // The message shows the device's own time, not the moment in UTC, and says by its ending which
    // of the two was set.
    QCOMPARE(r.out, QStringLiteral("Date and time set to %1%2\n")
                        .arg(QDateTime(date, time, Qt::UTC).toString("yyyy-MM-dd HH:mm:ss"),
                             option == "--local" ? " local time" : " UTC"));

    // A whole second after the start: never a second that had begun before it.
    QVERIFY(momentMs > startedMs);
    // The time frame must not leave before its second begins. The simulator stamps arrivals
    // in whole milliseconds from its start, which the test saw a little earlier: allow 2 ms.
    const qint64 timeFrameArrivedMs = m_wallAtDeviceStart + received[t].elapsedMs;
    QVERIFY2(timeFrameArrivedMs >= momentMs - 2,
             qPrintable(QStringLiteral("time frame %1 ms before its second")
                            .arg(momentMs - timeFrameArrivedMs)));
    // The date went out before the second began, so the device never holds yesterday's date
    // with today's time at midnight.
    QVERIFY(m_wallAtDeviceStart + received[d + 5].elapsedMs <= momentMs);
}

void TestNuvctl::clockRefusesThePcClockUnlessItIsRight()
{
    // The shipped program asks the kernel itself (other states are tested in-process).
    const PcClockState kernel = PcClockState::ofKernel();
    const Result r = runNuvctl({"clock", "-p", m_device->portName()});
    QTest::qWait(50);
    if (kernel.right()) {
        QCOMPARE(r.exitCode, 0);
        QVERIFY(m_device->waitForReceived(12, 2000));
        return;
    }
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    // The reason must be the very text the class gives for this state, and the option that
    // overrides the refusal must be named with it.
    QVERIFY2(r.err.startsWith("nuvctl: " + kernel.problem() + "\n"), qPrintable(r.err));
    QVERIFY2(r.err.contains("--unsynchronised-ok"), qPrintable(r.err));
    QVERIFY(m_device->receivedBytes().empty());
}

// The lines column lists lines that must occur, not the whole output, so a new field does not
// break these rows. Padding counts, because whole lines are compared.
void TestNuvctl::show_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("arguments"); // the file comes last
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines"); // expected among the output lines

    // The numbers follow from the bytes: FF FE BF B0 is -82000 as a signed 32-bit value, and 02 58
    // is 2 * 256 + 88 = 600.
    QTest::newRow("defaults") << DefaultFile << QStringList{"show"} << 0
                              << QStringList{"reserved 0-3     00 00 00 00",
                                             "alarm_k          4",
                                             "digital_input    off",
                                             "display_light    on",
                                             "rs232_mode       0 (Absolute value)",
                                             "correction_x     100 %",
                                             "offset_x         -82000 nT",
                                             "output_interval  10 s",
                                             "k8               600 nT",
                                             "reserved 50      00"};
    // Values with no meaning are shown with their byte or number instead of being hidden. The k0
    // bytes B4 B5 give 180 * 256 + 181 = 46261, far above what set accepts, and reserved byte 15
    // is A0 + 15 = AF.
    QTest::newRow("unusual bytes")
        << toBytes(unusualSet()) << QStringList{"show"} << 0
        << QStringList{"digital_input    off (byte 02)", "rs232_mode       9 (no such format)",
                       "reserved 15-17   AF B0 B1", "k0               46261 nT"};
    QTest::newRow("longer file: first 51 bytes") << DefaultFile + "trailing" << QStringList{"show"}
                                                 << 0 << QStringList{"k0               10 nT"};
    QTest::newRow("20 bytes") << DefaultFile.left(20) << QStringList{"show"} << 2 << QStringList{};
    QTest::newRow("json") << DefaultFile << QStringList{"show", "--json"} << 0
                          << QStringList{"    \"offset_y\": -82000,",
                                         "    \"display_light\": true,"};
}

void TestNuvctl::show()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QVERIFY(writeFile(path("f.NUI"), content));
    const Result r = runNuvctl(arguments << path("f.NUI"));
    QCOMPARE(r.exitCode, exitCode);
    const QStringList outLines = r.out.split('\n');
    // Split into whole lines, so that an expected line cannot be found as a mere part of a longer
    // one.
    for (const QString& line : lines)
        QVERIFY2(outLines.contains(line), qPrintable(line + "\n--- in ---\n" + r.out));
    if (exitCode == 0)
        QVERIFY(r.err.isEmpty());
    else
        QVERIFY(r.err.startsWith("Error while loading parameter set!"));
}

void TestNuvctl::diff_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::newRow("equal") << DefaultFile << DefaultFile << 0 << "";
    QTest::newRow("equal, one longer") << DefaultFile << DefaultFile + "x" << 0 << "";
    // Raising byte 14 from B0 to B1 adds one to offset_x, from -82000 to -81999. The flag at byte
    // 9 comes first in the output although it was changed second here, since the report follows
    // the positions in the set.
    QTest::newRow("offset and a flag")
        << DefaultFile << withByte(withByte(DefaultFile, 14, 0xB1), 9, 0) << 1
        << "print_date_time: on -> off\noffset_x: -82000 nT -> -81999 nT\n";
    // Both bytes mean off, yet the files differ. The comparison is of bytes, and the odd one is
    // printed so that the two sides can be told apart.
    QTest::newRow("flag byte 2 differs from 0") << DefaultFile << withByte(DefaultFile, 5, 2) << 1
                                                << "digital_input: off -> off (byte 02)\n";
    QTest::newRow("reserved byte")
        << DefaultFile << withByte(DefaultFile, 6, 0x7F) << 1 << "reserved 6: 00 -> 7F\n";
    QTest::newRow("short file") << DefaultFile << DefaultFile.left(50) << 2 << "";
}

void TestNuvctl::diff()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QVERIFY(writeFile(path("a.NUI"), a));
    QVERIFY(writeFile(path("b.NUI"), b));
    // The statuses follow the usual diff: 0 for equal, 1 for different, 2 for trouble. A script
    // can therefore tell a short file from a real difference.
    const Result r = runNuvctl({"diff", path("a.NUI"), path("b.NUI")});
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    QCOMPARE(r.err.isEmpty(), exitCode != 2);
}

void TestNuvctl::set_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("after"); // null: as before
    QTest::addColumn<QString>("err");      // expected within standard error

    // A null array. As before it means that there is no file, as after it means that the content
    // of before must still be there.
    const QByteArray none;
    const QByteArray unusual = toBytes(unusualSet());
    // The value given is the default itself, so the new file must be exactly the factory set. This
    // shows where the bytes that nobody assigned come from.
    QTest::newRow("new file from defaults")
        << none << QStringList{"alarm_k=4"} << 0 << DefaultFile << "";
    // 601 is hex 0259. The high byte 02 is already there from 600, so only byte 37 changes, from
    // 58 to 59.
    QTest::newRow("new file, one field")
        << none << QStringList{"k8=601"} << 0 << withByte(DefaultFile, 37, 0x59) << "";
    // -82000 goes into bytes 46 to 49 as FF FE BF B0 and the flag into byte 7. The output format 9
    // and the flag byte 2 stay, so fields without an assignment are neither checked nor tidied.
    QTest::newRow("only the field's bytes change")
        << unusual << QStringList{"offset_z=-82000", "display_light=on"} << 0
        << withByte(
               withByte(withByte(withByte(withByte(unusual, 7, 1), 46, 0xFF), 47, 0xFE), 48, 0xBF),
               49, 0xB0)
        << "";
    // A dollar sign marks hexadecimal, so $10 is 16. The expected file is put together from bytes
    // 0 to 10, the four new ones and the rest from 15 on, 11 + 4 + 36 = 51.
    QTest::newRow("hex like the window")
        << DefaultFile << QStringList{"--lenient", "offset_x=$10"} << 0
        << DefaultFile.left(11) + QByteArray::fromHex("00000010") + DefaultFile.mid(15)
        << "nuvctl: offset_x: '$10' is stored as 16";
    QTest::newRow("junk after digits")
        << DefaultFile << QStringList{"--lenient", "output_interval=12abc"} << 0
        << withByte(DefaultFile, 18, 12) << "'12abc' is stored as 12";
    QTest::newRow("not a number at all")
        << DefaultFile << QStringList{"--lenient", "alarm_k=abc"} << 0
        << withByte(DefaultFile, 4, 0) << "'abc' is stored as 0";
    // A limit has two bytes, so 70000 - 65536 = 4464 is stored, hex 11 70. The message tells the
    // user, since the number saved is not the one typed.
    QTest::newRow("K limit wraps")
        << DefaultFile << QStringList{"--lenient", "k0=70000"} << 0
        << withByte(withByte(DefaultFile, 20, 0x11), 21, 0x70) << "'70000' is stored as 4464";
    // The field has one byte, and 300 - 256 = 44.
    QTest::newRow("correction modulo 256")
        << DefaultFile << QStringList{"--lenient", "correction_y=300"} << 0
        << withByte(DefaultFile, 38, 44) << "stored as 44";
    QTest::newRow("empty value") << DefaultFile << QStringList{"--lenient", "correction_x="} << 0
                                 << withByte(DefaultFile, 10, 0) << "'' is stored as 0";
    // The assignment is split at the first '=', which leaves 5=6 as the value. Its leading digits
    // are then taken, as with 12abc.
    QTest::newRow("second '=' is part of the value")
        << DefaultFile << QStringList{"--lenient", "alarm_k=5=6"} << 0
        << withByte(DefaultFile, 4, 5) << "'5=6' is stored as 5";
    // The value ends up as nine nines, hex 3B9AC9FF, which fits a signed 32-bit field. The row
    // also covers the shortening of messages, as the argument alone is 100000 characters long.
    QTest::newRow("100000 digits")
        << DefaultFile << QStringList{"--lenient", "offset_y=" + QString(100000, '9')} << 0
        << DefaultFile.left(39) + QByteArray::fromHex("3B9AC9FF") + DefaultFile.mid(43)
        << "is stored as 999999999";
    // The character is the Arabic-Indic digit three. A Unicode-aware digit test would take it for
    // a number; here it counts as text and gives 0.
    QTest::newRow("non-ASCII digits")
        << DefaultFile << QStringList{"--lenient", "k1=\u0663"} << 0
        << withByte(withByte(DefaultFile, 22, 0), 23, 0) << "is stored as 0";
    // Each value is the last one its field takes, and a leading plus is allowed. The bytes are FF
    // for 255, 03 E7 for 999, 27 0F for 9999 and 80 00 00 00 for -2147483648.
    QTest::newRow("exact limits")
        << DefaultFile
        << QStringList{"alarm_k=9", "correction_x=+255", "k2=999", "k3=9999",
                       "offset_z=-2147483648"}
        << 0
        << withBytes(
               withBytes(withBytes(withBytes(withByte(DefaultFile, 4, 9), 10, "ff"), 24, "03e7"),
                         26, "270f"),
               46, "80000000")
        << "";
    // The words for a flag are taken in capitals too, and 1 or 0 is what gets stored. This differs
    // from field names, where OFFSET_X is refused.
    QTest::newRow("flag words") << DefaultFile
                                << QStringList{"digital_input=YES", "display_light=0"} << 0
                                << withByte(withByte(DefaultFile, 5, 1), 7, 0) << "";
    QTest::newRow("output format")
        << DefaultFile << QStringList{"rs232_mode=3"} << 0 << withByte(DefaultFile, 8, 3) << "";

    // From here on the rows end in status 2 with none as after, so the test demands the old
    // content byte for byte.
    QTest::newRow("missing '='") << DefaultFile << QStringList{"offset_x"} << 2 << none
                                 << "set wants NAME=VALUE";
    QTest::newRow("empty name") << DefaultFile << QStringList{"=5"} << 2 << none
                                << "no field is called ''";
    QTest::newRow("path as name") << DefaultFile << QStringList{"../../etc/passwd=1"} << 2 << none
                                  << "no field is called '../../etc/passwd'";
    QTest::newRow("name in capitals")
        << DefaultFile << QStringList{"OFFSET_X=1"} << 2 << none << "no field is called 'OFFSET_X'";
    QTest::newRow("control window name")
        << DefaultFile << QStringList{"OffsetX_Edit=1"} << 2 << none << "no field is called";
    QTest::newRow("huge name") << DefaultFile << QStringList{QString(100000, 'k') + "=1"} << 2
                               << none << "no field is called 'kkkk";
    QTest::newRow("flag takes no number") << DefaultFile << QStringList{"digital_input=2"} << 2
                                          << none << "digital_input is on or off";
    QTest::newRow("no such output format")
        << DefaultFile << QStringList{"rs232_mode=4"} << 2 << none << "output format 0 to 3";
    QTest::newRow("a field given twice") << DefaultFile << QStringList{"alarm_k=7", "alarm_k=8"}
                                         << 2 << none << "alarm_k is given twice";
    // The first assignment is good and comes first. It must not reach the file, which means that
    // all of them are checked before anything is saved.
    QTest::newRow("one bad assignment changes nothing")
        << DefaultFile << QStringList{"k0=11", "k1"} << 2 << none << "set wants NAME=VALUE";
    QTest::newRow("50-byte file untouched") << DefaultFile.left(50) << QStringList{"k0=11"} << 2
                                            << none << "Error while loading parameter set!";
}

void TestNuvctl::set()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, assignments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, after);
    QFETCH(QString, err);
    const QString file = path("set.NUI");
    if (!before.isNull())
        QVERIFY(writeFile(file, before));
    const Result r = runNuvctl(QStringList{"set", file} + assignments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(err), qPrintable(r.err.left(500)));
    QVERIFY(r.err.size() < 1000); // huge arguments are shortened in messages
    QVERIFY(r.out.isEmpty());
    // Rows for a new file have no before and so must give after.
    const QByteArray expected = after.isNull() ? before : after;
    QCOMPARE(readFile(file).toHex(), expected.toHex());
    // A success is silent, or says one line for the one value it converted. Failures are left out
    // of this count, because their messages may have more lines, such as the hint to --help.
    if (exitCode == 0)
        QCOMPARE(r.err.count('\n'), err.isEmpty() ? 0 : 1);
}

// Without --lenient, set takes plain decimal numbers within the field's range. Several values
// here, such as $10, 12abc and 5=6, are also in set_data(), where --lenient converts them instead.
void TestNuvctl::setRefusesWhatAFieldDoesNotTake_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QString>("err"); // the line on standard error, after "nuvctl: "
    // Builds the complete message, so the limits in it are tested as well as the refusal. The
    // value goes in with the last arg(), after which nothing in it can be taken for a place
    // marker.
    const auto takes = [](const char* field, qint64 minimum, qint64 maximum, const QString& value) {
        return QStringLiteral("%1 takes a whole number from %2 to %3, not '%4' (--lenient "
                              "converts it as the window does)")
            .arg(QLatin1String(field))
            .arg(minimum)
            .arg(maximum)
            .arg(value);
    };
    // The limits are written out, not taken from the field table, so a range changed there by
    // mistake makes these rows fail. The LL suffix gives the lower 32-bit limit a 64-bit type
    // before it is negated.
    const struct
    {
        const char* row;
        const char* field;
        QString value;
        qint64 minimum;
        qint64 maximum;
    } cases[] = {
        {"letters", "k0", "abc", 0, 999},
        {"an exponent", "k0", "1e3", 0, 999},
        {"digits, then letters", "output_interval", "12abc", 1, 120},
        {"a fraction", "output_interval", "1.5", 1, 120},
        {"a decimal comma", "correction_y", "1,5", 1, 255},
        {"above a spin field", "correction_x", "300", 1, 255},
        {"below a spin field", "alarm_k", "0", 1, 9},
        {"more digits than K0 takes", "k2", "1000", 0, 999},
        {"more digits than K3 takes", "k3", "10000", 0, 9999},
        {"a negative K limit", "k5", "-1", 0, 9999},
        {"beyond 32 bits", "offset_x", "99999999999", -2147483648LL, 2147483647},
        {"one above 32 bits", "offset_y", "2147483648", -2147483648LL, 2147483647},
        {"one below 32 bits", "offset_z", "-2147483649", -2147483648LL, 2147483647},
        {"hexadecimal", "offset_x", "$10", -2147483648LL, 2147483647},
        {"0x", "offset_x", "0x10", -2147483648LL, 2147483647},
        {"empty", "correction_x", "", 1, 255},
        {"a blank before", "alarm_k", " 5", 1, 9},
        {"a blank after", "alarm_k", "5 ", 1, 9},
        {"a sign alone", "k1", "-", 0, 999},
        {"a second '='", "alarm_k", "5=6", 1, 9},
        {"Arabic-Indic digit", "k1", QStringLiteral("\u0663"), 0, 999},
        {"very long", "offset_y", QString(30, '1'), -2147483648LL, 2147483647},
    };
    for (const auto& c : cases)
        QTest::newRow(c.row) << QStringLiteral("%1=%2").arg(QLatin1String(c.field), c.value)
                             << takes(c.field, c.minimum, c.maximum, c.value);
}

void TestNuvctl::setRefusesWhatAFieldDoesNotTake()
{
    QFETCH(QString, assignment);
    QFETCH(QString, err);
    // An existing file stays as it was, a new one is not made; a good assignment beside the
    // bad one changes nothing either.
    const QString file = path("set.NUI");
    const QString missing = path("missing.NUI");
    QVERIFY(writeFile(file, DefaultFile));
    // The valid k8=601 comes first on the command line, so a version that saved as it went along
    // would be found out in both targets: changed bytes in one, a new file in the other.
    for (const QString& target : {file, missing}) {
        const Result r = runNuvctl({"set", target, "k8=601", assignment});
        QCOMPARE(r.exitCode, 2);
        // The whole of standard error is compared: one message and the hint, with nothing about
        // the assignment that was in order.
        QCOMPARE(r.err, "nuvctl: " + err + "\nTry 'nuvctl --help'.\n");
        QVERIFY(r.out.isEmpty());
    }
    QCOMPARE(readFile(file).toHex(), DefaultFile.toHex());
    QVERIFY(!QFile::exists(missing));
}

void TestNuvctl::readToStandardOutput()
{
    const ParameterSet deviceSet = unusualSet();
    m_device->setParameterSet(deviceSet);
    // The bytes go through a pipe exactly as on the device, and the message moves to standard
    // error, where it cannot get into a file that a script redirects to.
    const RawResult r = runWithStreams({"read", "-p", m_device->portName(), "-o", "-"}, {});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.toHex(), toBytes(deviceSet).toHex());
    QCOMPARE(r.err, QStringLiteral("Parameter read successful...\n"));
    QVERIFY(!QFile::exists(path("-")));

    // The bytes and JSON cannot share standard output; refused before the device is asked.
    m_device->clearReceived();
    const RawResult json =
        runWithStreams({"read", "-p", m_device->portName(), "-o", "-", "--json"}, {});
    QCOMPARE(json.exitCode, 2);
    // --json answers in JSON, also for a usage error: no byte of a set.
    const QJsonObject answer = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(answer.value("ok"), QJsonValue(false));
    QCOMPARE(answer.value("exit"), QJsonValue(2));
    QVERIFY2(json.err.startsWith("nuvctl: -o - "), qPrintable(json.err));
    QVERIFY(m_device->receivedBytes().empty());

    // Quiet, the bytes are still the result: only the message is kept back.
    const RawResult quiet =
        runWithStreams({"read", "-q", "-p", m_device->portName(), "-o", "-"}, {});
    QCOMPARE(quiet.exitCode, 0);
    QCOMPARE(quiet.out.toHex(), toBytes(deviceSet).toHex());
    QVERIFY2(quiet.err.isEmpty(), qPrintable(quiet.err));

    // Several stations have no one set to put there.
    m_device->clearReceived();
    // The same port given twice is enough to count as more than one station. The refusal must come
    // from the number of ports, before either of them is asked.
    const RawResult fleet = runWithStreams(
        {"read", "-p", m_device->portName(), "-p", m_device->portName(), "-o", "-"}, {});
    QCOMPARE(fleet.exitCode, 2);
    QVERIFY(fleet.out.isEmpty());
    QVERIFY2(fleet.err.startsWith("nuvctl: -o - takes the 51 bytes of one station"),
             qPrintable(fleet.err));
    QVERIFY(m_device->receivedBytes().empty());
}

void TestNuvctl::standardInput_data()
{
    QTest::addColumn<QStringList>("arguments"); // OTHER stands for a file of the test
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out"); // null: only checked to be empty on failure
    QTest::addColumn<QString>("err");    // expected within standard error

    // A null array, for rows whose output is not compared in full. It is not the same as
    // QByteArray(""), which demands an empty output even on success.
    const QByteArray any;
    QTest::newRow("show -") << QStringList{"show", "-"} << DefaultFile << 0 << any << "";
    // Show takes the first 51 bytes of a longer stream, while set and write refuse one of the
    // wrong length; set has a 52-byte row further down.
    QTest::newRow("show -, a longer stream")
        << QStringList{"show", "-"} << DefaultFile + "more" << 0 << any << "";
    QTest::newRow("show -, 20 bytes")
        << QStringList{"show", "-"} << DefaultFile.left(20) << 2 << any
        << "Error while loading parameter set! (standard input: 20 bytes, a parameter set has 51)";
    QTest::newRow("show -, nothing")
        << QStringList{"show", "-"} << QByteArray() << 2 << any << "(standard input: 0 bytes";
    // The order of the arguments decides the direction: standard input with 3 is on the left and
    // the file with 9 on the right. Two operands read in the wrong order would print 9 -> 3.
    QTest::newRow("diff - OTHER") << QStringList{"diff", "-", "OTHER"}
                                  << withByte(DefaultFile, 4, 3) << 1
                                  << QByteArray("alarm_k: 3 -> 9\n") << "";
    QTest::newRow("diff OTHER -") << QStringList{"diff", "OTHER", "-"}
                                  << withByte(DefaultFile, 4, 9) << 0 << QByteArray("") << "";
    // A pipe can be read through once, so the second "-" would find nothing left. It is refused as
    // a usage error, not compared with an empty set.
    QTest::newRow("diff - -") << QStringList{"diff", "-", "-"} << DefaultFile << 2 << any
                              << "nuvctl: standard input (-) can be read only once";
    // As a filter set keeps no file: the changed set goes to standard output. 11 is 00 0B at bytes
    // 20 and 21, and the unusual bytes around it pass through.
    QTest::newRow("set - as a filter") << QStringList{"set", "-", "k0=11"} << toBytes(unusualSet())
                                       << 0 << withBytes(toBytes(unusualSet()), 20, "000b") << "";
    QTest::newRow("set -, lenient")
        << QStringList{"set", "--lenient", "-", "k0=70000"} << DefaultFile << 0
        << withBytes(DefaultFile, 20, "1170") << "'70000' is stored as 4464";
    QTest::newRow("set -, a bad value") << QStringList{"set", "-", "k0=abc"} << DefaultFile << 2
                                        << any << "k0 takes a whole number";
    QTest::newRow("set -, 52 bytes") << QStringList{"set", "-", "k0=1"} << DefaultFile + 'x' << 2
                                     << any << "(standard input: 52 bytes";
    // A write refuses what is not a parameter set before it opens the port.
    QTest::newRow("write -, 50 bytes")
        << QStringList{"write", "-p", "PORT", "-"} << DefaultFile.left(50) << 2 << any
        << "(standard input: 50 bytes";
}

void TestNuvctl::standardInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QString, err);
    // This file has alarm_k 9, which the two diff rows rely on: an input with 3 differs from it
    // and one with 9 equals it.
    QVERIFY(writeFile(path("other.NUI"), withByte(DefaultFile, 4, 9)));
    // The rows were made before the device and the folder existed, so their placeholders can be
    // filled in only now.
    arguments.replaceInStrings(QStringLiteral("OTHER"), path("other.NUI"));
    arguments.replaceInStrings(QStringLiteral("PORT"), m_device->portName());
    const RawResult r = runWithStreams(arguments, input);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    if (!out.isNull())
        QCOMPARE(r.out.toHex(), out.toHex());
    else if (exitCode == 2)
        QVERIFY(r.out.isEmpty());
    // The rows for show leave out as null, so this line stands for the rest: 600 is the default of
    // k8, near the end of the set, and proves that the stream was read that far.
    if (arguments.first() == u"show" && exitCode == 0)
        QVERIFY(r.out.contains("k8               600 nT\n"));
    QVERIFY(!QFile::exists(path("-")));
    QTest::qWait(50);
    // None of the rows may reach the device. Most do not name a port, and the write is refused for
    // its length.
    QVERIFY(m_device->receivedBytes().empty());
}

void TestNuvctl::noBytesToOrFromATerminal_data()
{
    // Two dangers are covered: binary bytes spoiling a user's terminal, and a command that seems
    // to hang because it waits for bytes to be typed.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("terminalIn"); // else standard output is the terminal
    QTest::addColumn<QString>("err");
    QTest::newRow("read -o -") << QStringList{"read", "-p", "PORT", "-o", "-"} << false
                               << "nuvctl: -o - will not write the 51 bytes to a terminal";
    QTest::newRow("set -, output") << QStringList{"set", "-", "k0=1"} << false
                                   << "nuvctl: set - will not write the 51 bytes to a terminal";
    QTest::newRow("show -") << QStringList{"show", "-"} << true << "standard input is a terminal";
    QTest::newRow("write -") << QStringList{"write", "-p", "PORT", "-"} << true
                             << "standard input is a terminal";
}

void TestNuvctl::noBytesToOrFromATerminal()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, terminalIn);
    QFETCH(QString, err);
    const Terminal terminal;
    QVERIFY(!terminal.path().isEmpty());
    arguments.replaceInStrings(QStringLiteral("PORT"), m_device->portName());
    // When the output is the terminal, the input is a valid set from a file. The terminal is then
    // the one reason left to refuse "set -".
    const QString piped = path("piped.NUI");
    QVERIFY(writeFile(piped, DefaultFile));
    // Just one stream is the terminal in each case; the others are pipes or a file. The message
    // can so be matched to the stream that caused it.
    const RawResult r = terminalIn ? runWithStreams(arguments, {}, terminal.path())
                                   : runWithStreams(arguments, {}, piped, terminal.path());
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // Refused before the device is asked.
    QTest::qWait(50);
    QVERIFY(m_device->receivedBytes().empty());
}

void TestNuvctl::savesRefuseWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("device"); // a character device, else a named pipe
    QTest::newRow("read -o a character device") << "read" << true;
    QTest::newRow("read -o a named pipe") << "read" << false;
    QTest::newRow("set on a character device") << "set" << true;
    QTest::newRow("set on a named pipe") << "set" << false;
}

void TestNuvctl::savesRefuseWhatIsNotAFile()
{
    QFETCH(QString, command);
    QFETCH(bool, device);
    // Making a device node needs root, a named pipe does not, so the pipe rows also run for an
    // ordinary user.
    if (device && ::geteuid() != 0)
        QSKIP("needs root to make a device node");
    const QString node = path("null");
    const QByteArray name = QFile::encodeName(node);
    // The null device's numbers, in the test's folder.
    QCOMPARE(device ? ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3))
                    : ::mkfifo(name.constData(), 0666),
             0);
    // lstat() describes the entry itself and does not follow a link put in its place. It does not
    // open the node either, which for a pipe could wait for a partner.
    struct stat before = {};
    QCOMPARE(::lstat(name.constData(), &before), 0);

    // A plain open of a pipe with nobody at the other end blocks. For the pipe rows, an exit
    // status at all therefore shows that nuvctl did not get stuck on it.
    const Result r = command == u"read"
                         ? runNuvctl({"read", "-p", m_device->portName(), "-o", node})
                         : runNuvctl({"set", node, "alarm_k=7"});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("Error while saving parameter set!")),
             qPrintable(r.err));
    QVERIFY(!r.out.contains(QStringLiteral("successful")));
    struct stat after = {};
    QCOMPARE(::lstat(name.constData(), &after), 0);
    // A save that writes a new file and renames it over the old one would leave a regular file
    // with another inode. Type and permissions, inode and device numbers together show that the
    // node is still the same.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_rdev, before.st_rdev);
}

// The commands would otherwise end in 0 or 1. The expected 2 keeps a script from going on with
// output that was cut short or lost.
void TestNuvctl::lostOutputIsAnError_data()
{
    QTest::addColumn<QStringList>("arguments"); // PORT and FILE stand for the device and a file
    QTest::addColumn<bool>("closed");           // standard output closed, else a full disk
    QTest::newRow("read to a full disk") << QStringList{"read", "-p", "PORT"} << false;
    QTest::newRow("read --json to a full disk")
        << QStringList{"read", "-p", "PORT", "--json"} << false;
    QTest::newRow("show to a full disk") << QStringList{"show", "FILE"} << false;
    QTest::newRow("show, output closed") << QStringList{"show", "FILE"} << true;
    QTest::newRow("diff, output closed") << QStringList{"diff", "FILE", "OTHER"} << true;
}

void TestNuvctl::lostOutputIsAnError()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, closed);
    QVERIFY(writeFile(path("f.NUI"), DefaultFile));
    // The second file differs from the first in alarm_k, so that diff has a line to print. Two
    // equal files give no output, and then there would be nothing to lose.
    QVERIFY(writeFile(path("g.NUI"), withByte(DefaultFile, 4, 9)));
    arguments.replaceInStrings(QStringLiteral("PORT"), m_device->portName());
    arguments.replaceInStrings(QStringLiteral("OTHER"), path("g.NUI"));
    arguments.replaceInStrings(QStringLiteral("FILE"), path("f.NUI"));

    // Has to live until nuvctl has finished, since its destructor takes the full file system away.
    const FullFile full;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The path goes to the shell in a variable and is quoted there, so its characters need no
    // escaping in the script.
    env.insert(QStringLiteral("NUV_OUT"), full.path());
    // ">&-" starts nuvctl with standard output closed, so a write fails for want of a descriptor.
    // The other form opens the file in the shell, and the failure comes when data is written.
    // Standard error is untouched in both and carries the message.
    const Result r = runInShell(closed ? QStringLiteral("exec \"$@\" >&-")
                                       : QStringLiteral("exec \"$@\" > \"$NUV_OUT\""),
                                arguments, env);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("nuvctl: the output could not be written")),
             qPrintable(r.err));
}

void TestNuvctl::fileSizeLimit_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    // The statuses differ because the two fail at different points: set when it saves its
    // parameter file, read already when it prepares to open the port.
    QTest::newRow("set") << "set" << 2 << "Error while saving parameter set!";
    // The port's lock file is the first file a read writes.
    QTest::newRow("read") << "read" << 1 << "could not be written: File too large";
}

void TestNuvctl::fileSizeLimit()
{
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    const QString file = path("limited.NUI");
    const QStringList arguments = command == u"set"
                                      ? QStringList{"set", file, "alarm_k=7"}
                                      : QStringList{"read", "-p", m_device->portName(), "-o", file};
    // With a limit of 0 a regular file cannot take a single byte. The kernel then sends SIGXFSZ,
    // which kills a program that does not handle or ignore it, and otherwise the write fails with
    // "File too large". Pipes are not limited, so the messages still arrive.
    const Result r = runInShell(QStringLiteral("ulimit -f 0; exec \"$@\""), arguments);
    QCOMPARE(r.exitCode, exitCode); // -1: killed by SIGXFSZ
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // Creating an empty file is still allowed under the limit, so a save that gave up halfway
    // could leave one behind.
    QVERIFY(!QFile::exists(file));
    // No lock file is left to block the port.
    for (const QString& folder : DeviceLock::lockFolders())
        QVERIFY(!QFile::exists(
            QDir(folder).filePath(OpenFailureAdvice::lockFileName(m_device->portName()))));
}

void TestNuvctl::nameWithAnInvalidByte_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("new file") << false;
    QTest::newRow("existing file") << true;
}

void TestNuvctl::nameWithAnInvalidByte()
{
    QFETCH(bool, exists);
    // Such names come on media from other systems; Qt would turn the byte into U+FFFD and
    // so name another file.
    const QByteArray name = QFile::encodeName(m_dir->path()) + "/bad\xFF.NUI";
    if (exists) {
        // Opened by the system call for the same reason. O_EXCL makes sure that the file is new
        // and that its content is what this test writes.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, DefaultFile.constData(), std::size_t(DefaultFile.size())),
                 ssize_t(DefaultFile.size()));
        ::close(fd);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The folder is passed in a variable, and the script changes into it. The name on the command
    // line is then relative, and the message can be compared without the path.
    env.insert(QStringLiteral("NUV_DIR"), m_dir->path());
    // QProcess takes its arguments as QString, so the byte has to be made beyond Qt: printf in the
    // shell turns the octal 377 into FF. "$@" brings nuvctl and "set", and the file and the
    // assignment follow.
    const Result r = runInShell(
        QStringLiteral("cd \"$NUV_DIR\" && exec \"$@\" \"$(printf 'bad\\377.NUI')\" alarm_k=7"),
        {"set"}, env);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("'bad\\xFF.NUI'")), qPrintable(r.err));
    // Nothing else was made, and the file is as it was.
    // (By bytes: Qt's listing leaves out names it cannot decode.)
    QByteArrayList entries;
    if (DIR* folder = ::opendir(QFile::encodeName(m_dir->path()).constData())) {
        while (const dirent* entry = ::readdir(folder))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                entries << QByteArray(entry->d_name);
        ::closedir(folder);
    }
    // The comparison is with the complete listing, so it also fails on a file under a replaced
    // name, a temporary file or a logbook folder. The command must be refused before it creates
    // anything.
    QCOMPARE(entries, exists ? QByteArrayList{"bad\xFF.NUI"} : QByteArrayList{});
    // The buffer is larger than the 51 bytes, so a file that had grown would be noticed. The file
    // is then deleted by its byte name, because clearing the folder through Qt would miss a name
    // it cannot decode.
    if (exists) {
        const int fd = ::open(name.constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        QByteArray content(100, '\0');
        const ssize_t got = ::read(fd, content.data(), std::size_t(content.size()));
        ::close(fd);
        ::unlink(name.constData());
        QCOMPARE(content.left(int(got)).toHex(), DefaultFile.toHex());
    }
}

void TestNuvctl::everyJsonKeyIsDocumented()
{
    QFile page(QStringLiteral(NUVCTL_MANPAGE));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(page.readAll());
    // The key has to stand as a word of its own. An underscore counts as part of a word, so k1 is
    // not found inside a longer name, and escape() keeps characters of the key from acting as
    // pattern signs.
    const auto documented = [&](const QString& key) {
        return manual.contains(QRegularExpression("\\b" + QRegularExpression::escape(key) + "\\b"));
    };

    QVERIFY(writeFile(path("f.NUI"), DefaultFile));
    const Result r = runNuvctl({"show", "--json", path("f.NUI")});
    QCOMPARE(r.exitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QStringList keys = json.keys();
    const QJsonArray reservedEntries = json.value("reserved").toArray();
    // The entries for reserved bytes are objects with keys of their own, which json.keys() does
    // not reach. Repeated ones are added once.
    for (const auto& reserved : reservedEntries)
        for (const QString& key : reserved.toObject().keys())
            if (!keys.contains(key))
                keys << key;
    // Guards against a test that passes because it looked at nothing: if the output could not be
    // parsed, the list would be empty and the loop below would do no work.
    QVERIFY(keys.size() > 20);
    for (const QString& key : keys)
        QVERIFY2(documented(key), qPrintable(key));
    // And every name of the table, whether or not the JSON shows it.
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        QVERIFY2(documented(QLatin1String(field.name)), field.name);
        // Checks the other direction as well, so a field added to the table but forgotten in the
        // JSON is found.
        QVERIFY(keys.contains(QLatin1String(field.name)));
    }
    // The positions no field covers, as the layout of the parameter set has them.
    QList<int> reserved;
    for (const auto& entry : reservedEntries)
        reserved << entry.toObject().value("position").toInt();
    // These 12 positions and the 39 bytes that the fields cover make up the 51 of a set. A field
    // given a wrong position or width would change the list.
    QCOMPARE(reserved, (QList<int>{0, 1, 2, 3, 6, 15, 16, 17, 19, 43, 44, 50}));

    // The logbook's entries and a check's report (a station read, so the logbook has one).
    QVERIFY(runNuvctl({"read", "-p", m_device->portName()}).exitCode == 0);
    const Result log = runNuvctl({"log", "--json"});
    QCOMPARE(log.exitCode, 0);
    const QJsonObject entry = QJsonDocument::fromJson(log.out.toUtf8()).array().first().toObject();
    // The exact number makes a new key in a logbook entry fail here, even if the manual page
    // happens to contain its word. The report's three keys are held in the same way.
    QCOMPARE(entry.size(), 12);
    const Result check = runNuvctl({"check", "-p", m_device->portName(), "--json"});
    QCOMPARE(check.exitCode, 3); // never written
    const QJsonObject report = QJsonDocument::fromJson(check.out.toUtf8()).object();
    QCOMPARE(report.size(), 3);
    // Keys of the entry, the report and its first station are checked together. Two are added by
    // name, so they are looked up in the manual whether or not this report contains them.
    QStringList more = entry.keys() + report.keys();
    more << report.value("stations").toArray().first().toObject().keys() << "changed"
         << "result";
    for (const QString& key : more)
        QVERIFY2(documented(key), qPrintable(key));
}

void TestNuvctl::aDamagedLogbookIsSetAsideAndSaid()
{
    // The place follows from XDG_DATA_HOME, which init() points into the test's folder.
    const QString logbook = path("data/NUV_Ini/logbook.sqlite");
    // 14 bytes repeated 500 times make 7000, enough for SQLite to look at a header and reject it.
    // An empty file would not do, since SQLite takes that as a new database.
    const QByteArray damaged = QByteArray("not a logbook\n").repeated(500);
    QVERIFY(writeFile(logbook, damaged));
    const Result r = runNuvctl({"read", "-p", m_device->portName(), "-o", path("f.NUI")});
    // A logbook that cannot be used does not make the read fail: status and message are those of a
    // normal read, and the trouble is told on standard error alone.
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Parameter read successful...\n"));
    // The path is put in at both places and escaped, since its full stops would match any
    // character. The anchors demand that this is the whole of standard error, and the group
    // catches the name under which the old file was kept.
    const QRegularExpressionMatch said =
        QRegularExpression(
            QStringLiteral("^nuvctl: The logbook %1 could not be used \\(file is "
                           "not a database\\); it was kept as (%1\\.damaged-[0-9TZ]+) "
                           "and a new logbook was started\\.\n$")
                .arg(QRegularExpression::escape(logbook)))
            .match(r.err);
    QVERIFY2(said.hasMatch(), qPrintable(r.err));
    // Compared under the name taken from the message, so the file must really be where the user is
    // told to look, with its content unchanged.
    QCOMPARE(readFile(said.captured(1)), damaged);
    // The new logbook holds the read.
    const Result log = runNuvctl({"log"});
    QCOMPARE(log.exitCode, 0);
    // One line is one entry. The damaged file contributes nothing, and the read that found it is
    // recorded in the new logbook.
    QCOMPARE(log.out.count(u'\n'), 1);
    QVERIFY2(log.out.contains("\tread\tok\tnuvctl\t"), qPrintable(log.out));
    QVERIFY(log.err.isEmpty());
}

void TestNuvctl::manualPageFollowsTheTables()
{
    QFile page(QStringLiteral(NUVCTL_MANPAGE));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(page.readAll()).split(u'\n');
    // The rows of a table: its lines with tabs, by their first cell.
    const auto rows = [&](const QString& section) {
        QMultiMap<QString, QStringList> found;
        bool inSection = false;
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral(".SH ")))
                inSection = line == ".SH " + section;
            else if (inSection && line.contains(u'\t'))
                found.insert(line.section(u'\t', 0, 0), line.split(u'\t'));
        }
        return found;
    };
    // Manual pages write a minus as "\-". It is undone before comparing, or a range such as 11-14
    // or a negative limit would not match.
    const auto unescaped = [](QString text) { return text.replace(QStringLiteral("\\-"), "-"); };

    // Each field's row: its bytes, and the values set takes as the field table has them.
    const QMultiMap<QString, QStringList> fields = rows(QStringLiteral("FIELDS"));
    const QString manual = unescaped(lines.join(u'\n'));
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        const QString name = QLatin1String(field.name);
        // Exactly one row makes the value() that follows unambiguous. A missing row and a field
        // described twice both fail.
        QVERIFY2(fields.count(name) == 1, field.name);
        const QStringList row = fields.value(name);
        QCOMPARE(row.size(), 5);
        // The last byte is position + width - 1: offset_x starts at 11 and has 4 bytes, so the
        // page must say 11-14. A field of one byte is given without a dash.
        const QString bytes =
            field.width == 1
                ? QString::number(field.position)
                : QStringLiteral("%1-%2").arg(field.position).arg(field.position + field.width - 1);
        QCOMPARE(unescaped(row[1]), bytes);
        QCOMPARE(row[2], QLatin1String(field.unit));
        const ParameterFieldTable::Range range = ParameterFieldTable::range(field);
        // The limits are those set checks against, so the page cannot promise a value that the
        // program refuses. Where the cell says "see below", the range must be in the text, between
        // "take" and a blank.
        const QString values = QStringLiteral("%1 to %2").arg(range.minimum).arg(range.maximum);
        if (field.kind == ParameterFieldEntry::Kind::Flag)
            QCOMPARE(row[3], QStringLiteral("on, off"));
        else if (row[3] == u"see below")
            QVERIFY2(manual.contains(name) && manual.contains(" take " + values + " "),
                     qPrintable(values));
        else
            QCOMPARE(row[3], values);
    }

    // Every command the program lists has its rows in the one table of exit statuses, and
    // each says what its 0 means.
    const Result help = runNuvctl({"--help"});
    const QRegularExpression command(QStringLiteral("^  ([a-z]+)( |$)"),
                                     QRegularExpression::MultilineOption);
    // The names come from the program's own help, so a new command without a row in this table
    // fails the test without any list here being changed.
    const QMultiMap<QString, QStringList> statuses = rows(QStringLiteral("EXIT STATUS"));
    int commands = 0;
    for (auto match = command.globalMatch(help.out); match.hasNext();) {
        const QString name = match.next().captured(1);
        ++commands;
        QVERIFY2(statuses.contains(name), qPrintable(name));
        // Where a name heads several rows, value() gives the one inserted last, the lowest on the
        // page. Its second cell has to be 0.
        QCOMPARE(statuses.value(name).value(1), QStringLiteral("0"));
    }
    // If the layout of the help changed and the pattern found nothing, the loop would check
    // nothing. This minimum turns that into a failure.
    QVERIFY(commands >= 8);
}

// Starts the tests with a QCoreApplication, which gives the waits an event loop without needing a
// display. The moc file is included after it because the Q_OBJECT class is defined in this source
// file, not in a header.
QTEST_GUILESS_MAIN(TestNuvctl)
#include "tst_nuvctl.moc"
