#include "FileSizeLimit.h"
#include "ParameterFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray toBytes(const ParameterSet& set)
{
    return QByteArray(reinterpret_cast<const char*>(set.data()), qsizetype(set.size()));
}

ParameterSet numbered(std::uint8_t first)
{
    ParameterSet set;
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = static_cast<std::uint8_t>(first + i);
    return set;
}

void writeRaw(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), content.size());
}

QByteArray readRaw(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestParameterFile : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void saveWritesExactlyTheSet();
    void saveReplacesLongerFile();
    void failedSaveLeavesExistingFileIntact();
    void saveToUnusablePathReportsNothingWritten_data();
    void saveToUnusablePathReportsNothingWritten();
    void loadTakesFirst51Bytes();
    void loadOfShortFileReplacesOnlyItsBytes();
    void loadOfUnreadablePathLeavesSetUnchanged_data();
    void loadOfUnreadablePathLeavesSetUnchanged();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestParameterFile::saveWritesExactlyTheSet()
{
    const ParameterSet set = numbered(200); // wraps through 255 to 0
    QCOMPARE(ParameterFile::save(path("a.NUI"), set), 51);
    QCOMPARE(readRaw(path("a.NUI")), toBytes(set));
}

void TestParameterFile::saveReplacesLongerFile()
{
    writeRaw(path("b.NUI"), QByteArray(500, 'x'));
    const ParameterSet set = numbered(1);
    QCOMPARE(ParameterFile::save(path("b.NUI"), set), 51);
    QCOMPARE(readRaw(path("b.NUI")), toBytes(set));
}

void TestParameterFile::failedSaveLeavesExistingFileIntact()
{
    QTemporaryDir dir;
    const QString keep = dir.filePath("keep.NUI");
    const QByteArray before = toBytes(numbered(7));
    writeRaw(keep, before);
    {
        FileSizeLimit diskFull(20);
        QCOMPARE(ParameterFile::save(keep, numbered(99)), 0);
    }
    QCOMPARE(readRaw(keep), before);
    // No temporary file is left lying around either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.NUI"});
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
    writeRaw(path("plain"), "abc");
    QCOMPARE(ParameterFile::save(name.isEmpty() ? name : path(name), numbered(3)), 0);
    QVERIFY(QFileInfo(path("folder")).isDir());
    QCOMPARE(readRaw(path("plain")), QByteArray("abc"));
}

void TestParameterFile::loadTakesFirst51Bytes()
{
    QByteArray content = toBytes(numbered(10));
    content += QByteArray(9, '\xEE');
    writeRaw(path("long.NUI"), content);
    ParameterSet set{};
    QCOMPARE(ParameterFile::load(path("long.NUI"), set), 51);
    QCOMPARE(toBytes(set), content.left(51));
}

void TestParameterFile::loadOfShortFileReplacesOnlyItsBytes()
{
    writeRaw(path("short.NUI"), QByteArray(20, '\x11'));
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
    writeRaw(path("empty.NUI"), {});
    if (!QFileInfo::exists(path("pipe")))
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);

    ParameterSet set = numbered(42);
    const ParameterSet before = set;
    QCOMPARE(ParameterFile::load(name.isEmpty() ? name : path(name), set), 0);
    QCOMPARE(toBytes(set), toBytes(before));
}

QTEST_GUILESS_MAIN(TestParameterFile)
#include "tst_parameterfile.moc"
