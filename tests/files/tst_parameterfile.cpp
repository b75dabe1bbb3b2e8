#include "FileSizeLimit.h"
#include "FileSizeSignal.h"
#include "ParameterFile.h"
#include "TestBytes.h"
#include "TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

ParameterSet numbered(std::uint8_t first)
{
    ParameterSet set;
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = static_cast<std::uint8_t>(first + i);
    return set;
}

ino_t inode(const QString& path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

void setMode(const QString& path, mode_t mode)
{
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// How a child process ended.
struct ChildEnd
{
    bool hung = false;
    bool exited = false;
    int code = -1;  // when exited
    int signal = 0; // when killed by a signal
};

// Runs body in a forked child and reports how it ended; its result is the exit code. A child
// still running after 15 seconds is killed and reported as hung, so a call that blocks for
// good fails the test instead of stalling the run.
ChildEnd runInChild(const std::function<int()>& body)
{
    fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    ChildEnd end;
    if (pid < 0)
        return end;
    const QDeadlineTimer deadline(15000);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            end.hung = true;
            return end;
        }
        ::usleep(2000);
    }
    end.exited = WIFEXITED(status);
    end.code = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}

// Root may create files in any folder, so a child that must meet a folder it cannot write
// gives up root for the unprivileged "nobody" first. Others stay who they are.
bool becomeUnprivileged()
{
    if (::geteuid() != 0)
        return true;
    constexpr uid_t nobody = 65534;
    return ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
}

void limitFileSize(rlim_t bytes)
{
    rlimit limit = {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

void defaultFileSizeSignal()
{
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGXFSZ, &byDefault, nullptr);
}

constexpr int setUpFailed = 200; // exit code of a child that could not prepare its case

struct stat statOf(const QString& path, bool followLinks = false)
{
    struct stat info = {};
    const QByteArray name = QFile::encodeName(path);
    (void)(followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info));
    return info;
}

// What a save meets at the path.
enum class Target
{
    CharDevice,
    Fifo,
    LinkToFile,
    LinkToFifo,
    LinkToNothing,
    HardLinked,
    ReadOnlyFile,
    OtherOwnersFile,             // saved by root
    OtherOwnersFileUnprivileged, // saved by someone who may write it but not own it
    LongestName,                 // no room for a temporary file's longer name
};

constexpr uid_t nobodyId = 65534;

} // namespace

Q_DECLARE_METATYPE(Target)

class TestParameterFile : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void saveWritesExactlyTheSet();
    void saveReplacesLongerFile();
    void failedSaveLeavesExistingFileIntact();
    void saveInFolderThatRefusesNewFiles_data();
    void saveInFolderThatRefusesNewFiles();
    void fileSizeLimitFailsTheSaveInsteadOfKilling_data();
    void fileSizeLimitFailsTheSaveInsteadOfKilling();
    void saveToUnusablePathReportsNothingWritten_data();
    void saveToUnusablePathReportsNothingWritten();
    void saveTargets_data();
    void saveTargets();
    void loadTakesFirst51Bytes();
    void loadOfShortFileReplacesOnlyItsBytes();
    void loadOfUnreadablePathLeavesSetUnchanged_data();
    void loadOfUnreadablePathLeavesSetUnchanged();
    void loadNeverWaitsWhileFileAndPipeSwap();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestParameterFile::saveWritesExactlyTheSet()
{
    const ParameterSet set = numbered(200); // wraps through 255 to 0
    QCOMPARE(ParameterFile::save(path("a.NUI"), set), 51);
    QCOMPARE(readFile(path("a.NUI")), toBytes(set));
}

void TestParameterFile::saveReplacesLongerFile()
{
    QVERIFY(writeFile(path("b.NUI"), QByteArray(500, 'x')));
    const ino_t before = inode(path("b.NUI"));
    const ParameterSet set = numbered(1);
    QCOMPARE(ParameterFile::save(path("b.NUI"), set), 51);
    QCOMPARE(readFile(path("b.NUI")), toBytes(set));
    // Where the folder allows it, a new file took the old one's place as a whole.
    QVERIFY(inode(path("b.NUI")) != before);
}

void TestParameterFile::failedSaveLeavesExistingFileIntact()
{
    QTemporaryDir dir;
    const QString keep = dir.filePath("keep.NUI");
    const QByteArray before = toBytes(numbered(7));
    QVERIFY(writeFile(keep, before));
    {
        FileSizeLimit diskFull(20);
        QCOMPARE(ParameterFile::save(keep, numbered(99)), 0);
    }
    QCOMPARE(readFile(keep), before);
    // No temporary file is left lying around either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.NUI"});
}

void TestParameterFile::saveInFolderThatRefusesNewFiles_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<bool>("sticky");
    QTest::addColumn<int>("sizeLimit"); // 0: none
    QTest::addColumn<int>("written");
    const QByteArray good = toBytes(numbered(7));

    QTest::newRow("same length") << good << false << 0 << 51;
    QTest::newRow("longer file is cut to 51") << QByteArray(500, 'x') << false << 0 << 51;
    QTest::newRow("shorter file grows to 51") << QByteArray(20, 'x') << false << 0 << 51;
    QTest::newRow("someone else's file in a sticky folder") << good << true << 0 << 51;
    // A failing write must not cost the good file it was meant to replace.
    QTest::newRow("size limit keeps the old file") << good << false << 20 << 0;
    QTest::newRow("size limit keeps a short file") << QByteArray(20, 'x') << false << 30 << 0;
    QTest::newRow("size limit keeps a long file") << QByteArray(500, 'x') << false << 40 << 0;
}

void TestParameterFile::saveInFolderThatRefusesNewFiles()
{
    QFETCH(QByteArray, old);
    QFETCH(bool, sticky);
    QFETCH(int, sizeLimit);
    QFETCH(int, written);
    if (sticky && ::geteuid() != 0)
        QSKIP("needs root to hand the file to another user");

    // A folder the saving user may not create files in (or, when sticky, not replace a file
    // of someone else's in), holding a file that user may write.
    QTemporaryDir top;
    setMode(top.path(), 0755);
    const QString folder = top.filePath("folder");
    QVERIFY(QDir(top.path()).mkdir("folder"));
    const QString file = top.filePath("folder/p.NUI");
    QVERIFY(writeFile(file, old));
    setMode(file, 0666);
    setMode(folder, sticky ? 01777 : 0555);
    const ino_t before = inode(file);

    const ParameterSet set = numbered(99);
    const ChildEnd end = runInChild([&] {
        if (!becomeUnprivileged())
            return setUpFailed;
        if (sizeLimit > 0) {
            ignoreFileSizeSignal();
            limitFileSize(rlim_t(sizeLimit));
        }
        return int(ParameterFile::save(file, set));
    });
    setMode(folder, 0755);

    QVERIFY(end.exited);
    QCOMPARE(end.code, written);
    QCOMPARE(readFile(file), written ? toBytes(set) : old);
    QCOMPARE(inode(file), before); // written where it was
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"p.NUI"});
}

void TestParameterFile::fileSizeLimitFailsTheSaveInsteadOfKilling_data()
{
    QTest::addColumn<bool>("programSetUp");
    QTest::newRow("with the program's set-up") << true;
    // Shows the case can see the fault: the same save without the set-up dies.
    QTest::newRow("without it") << false;
}

void TestParameterFile::fileSizeLimitFailsTheSaveInsteadOfKilling()
{
    QFETCH(bool, programSetUp);
    const QString file = path("limited.NUI");
    const ChildEnd end = runInChild([&] {
        defaultFileSizeSignal();
        if (programSetUp)
            ignoreFileSizeSignal();
        limitFileSize(20);
        return int(ParameterFile::save(file, numbered(1)));
    });
    if (programSetUp) {
        QVERIFY2(end.exited, "the save was killed by the file-size limit");
        QCOMPARE(end.code, 0);
    } else {
        QCOMPARE(end.signal, SIGXFSZ);
    }
    QVERIFY(!QFileInfo::exists(file));
}

void TestParameterFile::saveToUnusablePathReportsNothingWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("folder as name") << "folder";
    QTest::newRow("missing folder") << "nowhere/x.NUI";
    QTest::newRow("file as folder") << "plain/x.NUI";
    QTest::newRow("empty name") << "";
}

void TestParameterFile::saveToUnusablePathReportsNothingWritten()
{
    QFETCH(QString, name);
    QVERIFY(QDir(m_dir.path()).mkpath("folder"));
    QVERIFY(writeFile(path("plain"), "abc"));
    QCOMPARE(ParameterFile::save(name.isEmpty() ? name : path(name), numbered(3)), 0);
    QVERIFY(QFileInfo(path("folder")).isDir());
    QCOMPARE(readFile(path("plain")), QByteArray("abc"));
}

void TestParameterFile::saveTargets_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("needsRoot");
    QTest::addColumn<int>("written");

    // Nothing but a regular file is ever written, or replaced by one.
    QTest::newRow("character device") << Target::CharDevice << true << 0;
    QTest::newRow("named pipe") << Target::Fifo << false << 0;
    QTest::newRow("link to a named pipe") << Target::LinkToFifo << false << 0;
    QTest::newRow("link to nothing") << Target::LinkToNothing << false << 0;
    // A file keeps what it is: its link, its other names, its owner and its mode.
    QTest::newRow("link to a read-only file") << Target::LinkToFile << false << 51;
    QTest::newRow("hard-linked file") << Target::HardLinked << false << 51;
    QTest::newRow("mode 444") << Target::ReadOnlyFile << false << 51;
    QTest::newRow("someone else's file, root saves") << Target::OtherOwnersFile << true << 51;
    QTest::newRow("someone else's writable file, its user saves")
        << Target::OtherOwnersFileUnprivileged << true << 51;
    QTest::newRow("a name as long as allowed") << Target::LongestName << false << 51;
}

void TestParameterFile::saveTargets()
{
    QFETCH(Target, target);
    QFETCH(bool, needsRoot);
    QFETCH(int, written);
    if (needsRoot && ::geteuid() != 0)
        QSKIP("needs root to make device nodes and hand files to another user");

    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    const auto encoded = [&](const char* name) { return QFile::encodeName(at(name)); };
    const QByteArray old = toBytes(numbered(7));
    const QString saved =
        target == Target::LongestName ? dir.filePath(QString(NAME_MAX, u'n')) : at("p.NUI");
    QString file = saved; // what a successful save changes
    switch (target) {
    case Target::CharDevice:
        // The null device's numbers: harmless should the save write to it.
        QCOMPARE(::mknod(encoded("p.NUI").constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
        break;
    case Target::Fifo:
        QCOMPARE(::mkfifo(encoded("p.NUI").constData(), 0666), 0);
        break;
    case Target::LinkToFifo:
        QCOMPARE(::mkfifo(encoded("pipe").constData(), 0666), 0);
        QCOMPARE(::symlink("pipe", encoded("p.NUI").constData()), 0);
        break;
    case Target::LinkToNothing:
        QCOMPARE(::symlink("absent.NUI", encoded("p.NUI").constData()), 0);
        break;
    case Target::LinkToFile:
        QVERIFY(writeFile(at("real.NUI"), old));
        setMode(at("real.NUI"), 0444);
        QCOMPARE(::symlink("real.NUI", encoded("p.NUI").constData()), 0);
        file = at("real.NUI");
        break;
    case Target::HardLinked:
        QVERIFY(writeFile(at("other.NUI"), old));
        QCOMPARE(::link(encoded("other.NUI").constData(), encoded("p.NUI").constData()), 0);
        break;
    case Target::ReadOnlyFile:
        QVERIFY(writeFile(saved, old));
        setMode(saved, 0444);
        break;
    case Target::OtherOwnersFile:
        QVERIFY(writeFile(saved, old));
        setMode(saved, 0600);
        QCOMPARE(::chown(encoded("p.NUI").constData(), nobodyId, nobodyId), 0);
        break;
    case Target::LongestName:
        QVERIFY(writeFile(saved, old));
        break;
    case Target::OtherOwnersFileUnprivileged:
        // Root's file, writable for all, in a folder of the saving user's own.
        QVERIFY(writeFile(saved, old));
        setMode(saved, 0646);
        QCOMPARE(::chown(QFile::encodeName(dir.path()).constData(), nobodyId, nobodyId), 0);
        break;
    }
    const struct stat before = statOf(saved);
    const struct stat fileBefore = statOf(file, true);

    const ParameterSet set = numbered(99);
    int result = 0;
    if (target == Target::OtherOwnersFileUnprivileged) {
        const ChildEnd end = runInChild([&] {
            if (!becomeUnprivileged())
                return setUpFailed;
            return int(ParameterFile::save(saved, set));
        });
        QVERIFY(end.exited);
        result = end.code;
    } else {
        result = int(ParameterFile::save(saved, set));
    }
    QCOMPARE(result, written);

    // The name still is what it was: the same kind of thing, the same node.
    const struct stat after = statOf(saved);
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    if (!written || S_ISLNK(before.st_mode) || target == Target::HardLinked)
        QCOMPARE(after.st_ino, before.st_ino);
    if (!written)
        return;

    QCOMPARE(readFile(file), toBytes(set));
    const struct stat fileAfter = statOf(file, true);
    QCOMPARE(fileAfter.st_uid, fileBefore.st_uid);
    QCOMPARE(fileAfter.st_gid, fileBefore.st_gid);
    QCOMPARE(fileAfter.st_mode, fileBefore.st_mode);
    if (target == Target::HardLinked) {
        QCOMPARE(readFile(at("other.NUI")), toBytes(set));
        QCOMPARE(fileAfter.st_nlink, nlink_t(2));
    }
    // Nothing is left beside it.
    const QStringList expected =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : expected)
        QVERIFY2(!name.startsWith(u'.'), qPrintable(name));
}

void TestParameterFile::loadTakesFirst51Bytes()
{
    QByteArray content = toBytes(numbered(10));
    content += QByteArray(9, '\xEE');
    QVERIFY(writeFile(path("long.NUI"), content));
    ParameterSet set{};
    QCOMPARE(ParameterFile::load(path("long.NUI"), set), 51);
    QCOMPARE(toBytes(set), content.left(51));
}

void TestParameterFile::loadOfShortFileReplacesOnlyItsBytes()
{
    QVERIFY(writeFile(path("short.NUI"), QByteArray(20, '\x11')));
    ParameterSet set = numbered(100);
    const ParameterSet before = set;
    QCOMPARE(ParameterFile::load(path("short.NUI"), set), 20);
    for (std::size_t i = 0; i < set.size(); ++i)
        QCOMPARE(set[i], i < 20 ? 0x11 : before[i]);
}

void TestParameterFile::loadOfUnreadablePathLeavesSetUnchanged_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("vanished") << "gone.NUI";
    QTest::newRow("folder") << "folder";
    QTest::newRow("empty file") << "empty.NUI";
    QTest::newRow("named pipe") << "pipe"; // must not block waiting for a writer
    QTest::newRow("empty name") << "";
}

void TestParameterFile::loadOfUnreadablePathLeavesSetUnchanged()
{
    QFETCH(QString, name);
    QVERIFY(QDir(m_dir.path()).mkpath("folder"));
    QVERIFY(writeFile(path("empty.NUI"), {}));
    if (!QFileInfo::exists(path("pipe")))
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);

    ParameterSet set = numbered(42);
    const ParameterSet before = set;
    QCOMPARE(ParameterFile::load(name.isEmpty() ? name : path(name), set), 0);
    QCOMPARE(toBytes(set), toBytes(before));
}

void TestParameterFile::loadNeverWaitsWhileFileAndPipeSwap()
{
    // Another program swaps a parameter file and a named pipe at the chosen path while we
    // load it again and again. Each load must give the file or nothing, and never wait.
    const QString target = path("swap.NUI");
    const QByteArray content = toBytes(numbered(5));
    QVERIFY(writeFile(target, content));

    const QString other = path("swap.other");
    QCOMPARE(::mkfifo(QFile::encodeName(other).constData(), 0600), 0);

    const ChildEnd end = runInChild([&] {
        const QByteArray at = QFile::encodeName(target);
        const QByteArray elsewhere = QFile::encodeName(other);
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            // Exchanging the two names keeps the path a file and a pipe for equal shares of
            // the time. Where the file system cannot exchange, rename a new pipe and file in.
            while (!stop) {
                if (::renameat2(AT_FDCWD, at.constData(), AT_FDCWD, elsewhere.constData(),
                                RENAME_EXCHANGE) == 0)
                    continue;
                const QByteArray file = QFile::encodeName(path("swap.file"));
                const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd >= 0) {
                    (void)!::write(fd, content.constData(), size_t(content.size()));
                    ::close(fd);
                }
                ::rename(file.constData(), at.constData());
                ::mkfifo(elsewhere.constData(), 0600);
                ::rename(elsewhere.constData(), at.constData());
            }
        });
        int files = 0;
        int pipes = 0;
        int wrong = 0;
        const ParameterSet untouched = numbered(42);
        QElapsedTimer loading;
        loading.start();
        while (!loading.hasExpired(2000)) {
            ParameterSet set = untouched;
            const qint64 count = ParameterFile::load(target, set);
            if (count == 51 && toBytes(set) == content)
                ++files;
            else if (count == 0 && set == untouched)
                ++pipes;
            else
                ++wrong;
        }
        stop = true;
        swapper.join();
        if (wrong > 0)
            return 1;
        return files > 0 && pipes > 0 ? 0 : 2;
    });
    QVERIFY2(!end.hung, "a load waited for a writer on the pipe");
    QVERIFY(end.exited);
    QVERIFY2(end.code != 1, "a load gave something other than the file or nothing");
    if (end.code == 2)
        qWarning("the swap never showed both kinds to a load; the race was not exercised");
    QCOMPARE(end.code == 2 ? 0 : end.code, 0);
}

QTEST_GUILESS_MAIN(TestParameterFile)
#include "tst_parameterfile.moc"
