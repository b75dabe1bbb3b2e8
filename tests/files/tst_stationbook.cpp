#include "ConfigFile.h"
#include "HandWrittenBook.h"
#include "StationBook.h"
#include "TestFiles.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The POSIX calls below take a path as bytes, not as a QString. The result owns those bytes, so a
// pointer from constData() on an unnamed result holds only until the end of that statement.
QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace

// Qt Test runs these slots in the order declared. A slot ending in _data fills the table for its
// namesake, which then runs once for each row, with init() before each of those runs.
class TestStationBook : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void theBookLivesInTheUsersConfigFolder();
    void readsAHandWrittenBook();
    void brokenLinesAreReportedAndSkipped_data();
    void brokenLinesAreReportedAndSkipped();
    void whatIsSavedReadsBackTheSame();
    void check_data();
    void check();
    void nameForPort_data();
    void nameForPort();

    void aSaveKeepsEveryLineAsWritten_data();
    void aSaveKeepsEveryLineAsWritten();
    void aSaveWritesThroughALinkKeepingModeAndOwner();
    void aSaveFromAStaleCopyIsRefused();
    void editsCarryOverOntoTheBookAsItIsNow();
    void readersNeverSeeAMissingOrHalfBook();
    void aBookThatIsNoFileIsLeftAlone_data();
    void aBookThatIsNoFileIsLeftAlone();
    void namesResolveToAStationOrAPort_data();
    void namesResolveToAStationOrAPort();
    void theWindowsSettingsKeepOtherLines();

private:
    // The temporary folder starts without the NUV_Ini subfolder. Tests that put something here by
    // a system call must make that folder first.
    QString bookPath() const { return m_dir.filePath("NUV_Ini/stations.ini"); }
    // One folder for the whole run, deleted with the object. Files other than the book stay behind
    // for later tests, so each test writes the ones it needs anew.
    QTemporaryDir m_dir;
};

void TestStationBook::init()
{
    // If this fails, Qt Test skips the test function itself, so no test runs on a path without a
    // folder behind it.
    QVERIFY(m_dir.isValid());
    // QFile::remove does not delete a folder, and one test row leaves a folder at this path.
    // isDir() follows links, so links are ruled out here; otherwise the contents of a link's
    // target would be deleted.
    if (QFileInfo(bookPath()).isDir() && !QFileInfo(bookPath()).isSymLink())
        QDir(bookPath()).removeRecursively();
    // For a link this deletes the link and leaves its target. The result is ignored because often
    // there is no book to delete.
    QFile::remove(bookPath());
}

void TestStationBook::theBookLivesInTheUsersConfigFolder()
{
    // Test mode sends QStandardPaths to a separate place, away from the user's own configuration.
    // It is a setting for the whole process, so it is switched off again at once.
    QStandardPaths::setTestModeEnabled(true);
    // The generic location has no organisation or application name in it, unlike
    // AppConfigLocation. That is what lets differently named programs arrive at the same path.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QStandardPaths::setTestModeEnabled(false);
    // The one file both programs share, whatever each program calls itself.
    const QString path = []() {
        // defaultPath() must be asked in the same mode as the expected folder above, or the two
        // paths would start in different places.
        QStandardPaths::setTestModeEnabled(true);
        const QString p = StationBook::defaultPath();
        QStandardPaths::setTestModeEnabled(false);
        return p;
    }();
    QCOMPARE(path, config + "/NUV_Ini/stations.ini");
}

void TestStationBook::readsAHandWrittenBook()
{
    // One text mixes what hands and editors produce: both comment signs, blanks before a key and
    // around its value, LF next to CR LF, and a note ahead of its port. The carriage return must
    // not end up in a name or a port.
    QVERIFY(writeFile(bookPath(), "; our stations\n"
                                  "# north first\n"
                                  "[north]\n"
                                  "  port = /dev/serial/by-id/usb-FTDI_FT232R-if00-port0  \n"
                                  "note=roof hut, east side\n"
                                  "\n"
                                  "[south.2]\r\n"
                                  "port=rfc2217://10.2.0.5:4001\r\n"
                                  "[east]\n"
                                  "note=\"quoted, with comma\"\n"
                                  "port=socket://[::1]:2000\n"));
    StationBook book(bookPath());
    book.load();
    QVERIFY2(book.problems().isEmpty(), qPrintable(book.problems().join('\n')));
    // In the file's order; a value is its text, quotes and all.
    const QList<Station> expected{
        {"north", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "roof hut, east side"},
        {"south.2", "rfc2217://10.2.0.5:4001", ""},
        {"east", "socket://[::1]:2000", "\"quoted, with comma\""},
    };
    // The sizes are compared first, so the loop cannot index past the end of a shorter list.
    QCOMPARE(book.stations().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(book.stations()[i].name, expected[i].name);
        QCOMPARE(book.stations()[i].port, expected[i].port);
        QCOMPARE(book.stations()[i].note, expected[i].note);
    }
    // Names are matched with their case, so "North" is a different station from "north".
    QVERIFY(book.find("north"));
    QVERIFY(!book.find("North"));

    // No file: an empty book, nothing to report.
    StationBook none(m_dir.filePath("nothing/stations.ini"));
    none.load();
    QVERIFY(none.stations().isEmpty());
    QVERIFY(none.problems().isEmpty());
}

void TestStationBook::brokenLinesAreReportedAndSkipped_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("lines"); // the lines the problems name
    QTest::addColumn<QStringList>("kept");

    const QByteArray good = "[a]\nport=/dev/ttyNUV0\n";
    QTest::newRow("header without ]") << good + "[b\nport=/dev/ttyNUV1\n[c]\nport=x\n"
                                      << QList<int>{3} << QStringList{"a", "c"};
    QTest::newRow("line without =") << good + "[b]\nport /dev/ttyNUV1\nport=y\n"
                                    << QList<int>{4} << QStringList{"a", "b"};
    QTest::newRow("unknown key") << good + "baud=9600\n" << QList<int>{3} << QStringList{"a"};
    QTest::newRow("key before any station")
        << "port=z\n" + good << QList<int>{1} << QStringList{"a"};
    QTest::newRow("a name that is no file name") << good + "[../x]\nport=q\n"
                                                 << QList<int>{3} << QStringList{"a"};
    // The first section wins. The second one is reported at its header, and its port must not
    // replace the first one's.
    QTest::newRow("the same name twice") << good + "[a]\nport=/dev/other\n"
                                         << QList<int>{3} << QStringList{"a"};
    QTest::newRow("a station without a port") << good + "[b]\nnote=spare\n"
                                              << QList<int>{3} << QStringList{"a"};
    // Without dropping the mark, the first line would not begin with a bracket and station a would
    // be lost.
    QTest::newRow("nothing broken: a byte order mark before the first header")
        << "\xef\xbb\xbf" + good << QList<int>{} << QStringList{"a"};
    // These bytes include an equals sign, so the row differs from the one for a line without it.
    QTest::newRow("binary garbage")
        << good + QByteArray("\x01\xff\xfe=\n", 5) << QList<int>{3} << QStringList{"a"};
}

void TestStationBook::brokenLinesAreReportedAndSkipped()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, lines);
    QFETCH(QStringList, kept);
    QVERIFY(writeFile(bookPath(), content));
    StationBook book(bookPath());
    book.load();
    QStringList names;
    for (const Station& station : book.stations())
        names << station.name;
    QCOMPARE(names, kept);
    // One problem for each expected line and no extra ones. This also keeps the index below within
    // range.
    QCOMPARE(book.problems().size(), lines.size());
    // A problem reads as path, colon, line number, colon, blank, then its text, as in
    // "stations.ini:3: ". The text after that is left open here.
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(book.problems()[i].startsWith(bookPath() + ':' + QString::number(lines[i]) + ": "),
                 qPrintable(book.problems()[i]));
    // The first station keeps its own port: nothing of a skipped section leaks into it.
    QCOMPARE(book.find("a")->port, QStringLiteral("/dev/ttyNUV0"));
}

void TestStationBook::whatIsSavedReadsBackTheSame()
{
    // The names are out of alphabetical order, so sorting anywhere on the way would show. The
    // notes hold characters that an INI reader might take for a comment, a list or quoting.
    const QList<Station> stations{
        {"z-last", "/dev/ttyNUV9", ""},
        {"north", "socket://host.example:4001", "note; with = and , \"quotes\" and ümlaut"},
        {"a.1", "rfc2217://10.0.0.1:4002", " spaces around "},
    };
    StationBook book(bookPath()); // its folder does not exist yet
    // This book was never loaded, yet it may be saved because there is no file at its path. With a
    // file there, the same steps are refused, as aSaveFromAStaleCopyIsRefused shows.
    book.setStations(stations);
    QVERIFY(book.save());
    StationBook again(bookPath());
    again.load();
    QVERIFY2(again.problems().isEmpty(), qPrintable(again.problems().join('\n')));
    // Compared with what the book holds, not with the list handed in: that list still has the
    // blanks around the note of a.1.
    QCOMPARE(again.stations(), book.stations());
    // In the order given; the blanks around a value are not part of it.
    QCOMPARE(again.stations().first().name, QStringLiteral("z-last"));
    QCOMPARE(again.stations().last().note, QStringLiteral("spaces around"));
    // A person can read it: one section per station, the port as it is.
    const QByteArray text = readFile(bookPath());
    // The line break in front of "port=" shows that the key starts its line and that no blanks are
    // written around the equals sign.
    QVERIFY2(text.contains("[north]\n") && text.contains("\nport=socket://host.example:4001\n"),
             text.constData());
}

void TestStationBook::check_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << "north-1_b.x"
                           << "/dev/ttyNUV0" << true;
    QTest::newRow("network port") << "n"
                                  << "rfc2217://10.2.0.5:4001" << true;
    QTest::newRow("no name") << ""
                             << "/dev/ttyNUV0" << false;
    QTest::newRow("no port") << "north"
                             << "  " << false;
    QTest::newRow("slash") << "a/b"
                           << "/dev/ttyNUV0" << false;
    QTest::newRow("words apart by a space")
        << QStringLiteral("Nord H\u00FCtte") << "/dev/ttyNUV0" << true;
    QTest::newRow("blanks around, as typed") << " Nord 2 "
                                             << "/dev/ttyNUV0" << true;
    QTest::newRow("two spaces in a row") << "a  b"
                                         << "/dev/ttyNUV0" << false;
    QTest::newRow("a no-break space") << QStringLiteral("a\u00A0b") << "/dev/ttyNUV0" << false;
    QTest::newRow("leading dot") << ".hidden"
                                 << "/dev/ttyNUV0" << false;
    QTest::newRow("leading dash, like an option") << "-p"
                                                  << "/dev/ttyNUV0" << false;
    QTest::newRow("letters of any script")
        << QStringLiteral("S\u00FCd-Stra\u00DFe_\u5317\u4EAC") << "/dev/ttyNUV0" << true;
    QTest::newRow("without the accent of one taken") << "Sud"
                                                     << "/dev/ttyNUV0" << true;
    QTest::newRow("taken, its accent written apart")
        << QStringLiteral("Su\u0308d") << "/dev/ttyNUV0" << false;
    QTest::newRow("a name Qt once kept for itself") << "general"
                                                    << "/dev/ttyNUV0" << true;
    QTest::newRow("closing bracket") << "a]b"
                                     << "/dev/ttyNUV0" << false;
    QTest::newRow("tab") << "a\tb"
                         << "/dev/ttyNUV0" << false;
    QTest::newRow("direction override") << QStringLiteral("a\u202Eb") << "/dev/ttyNUV0" << false;
    QTest::newRow("taken") << "south"
                           << "/dev/ttyNUV0" << false;
    QTest::newRow("too long") << QString(41, u'a') << "/dev/ttyNUV0" << false;
}

void TestStationBook::check()
{
    QFETCH(QString, name);
    QFETCH(QString, port);
    QFETCH(bool, ok);
    // check() gets the candidate and the stations already there, and returns the problem as text.
    // An empty text means the station is accepted.
    const QString problem = StationBook::check(
        {name, port, {}}, {{"south", "/dev/x", {}}, {QStringLiteral("S\u00FCd"), "/dev/y", {}}});
    QCOMPARE(problem.isEmpty(), ok);
}

// The name is what follows the last slash, which also drops the scheme of a network address. A
// character that does not fit a name becomes one underscore, so "host:4001" gives "host_4001".
void TestStationBook::nameForPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("name");
    QTest::newRow("device") << "/dev/ttyNUV0"
                            << "ttyNUV0";
    QTest::newRow("by-id") << "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0"
                           << "usb-FTDI_FT232R_A1-if00-port0";
    QTest::newRow("socket") << "socket://host:4001"
                            << "host_4001";
    QTest::newRow("rfc2217") << "rfc2217://10.2.0.5:4001"
                             << "10.2.0.5_4001";
    // Each character is replaced by itself and runs are not merged. In "[::1]:2000" the bracket
    // and two colons give three underscores, then comes 1, then the bracket and colon give two
    // more before 2000.
    QTest::newRow("IPv6") << "socket://[::1]:2000"
                          << "___1__2000";
    QTest::newRow("odd characters") << "/tmp/my port*?"
                                    << "my_port__";
    QTest::newRow("hidden") << "/tmp/.x"
                            << "_x";
}

void TestStationBook::nameForPort()
{
    QFETCH(QString, port);
    QFETCH(QString, name);
    QCOMPARE(StationBook::nameForPort(port), name);
}

void TestStationBook::aSaveKeepsEveryLineAsWritten_data()
{
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("lines ended by LF") << QByteArray("\n") << QByteArray();
    QTest::newRow("lines ended by CR LF") << QByteArray("\r\n") << QByteArray();
    // As some editors write it: a byte order mark first.
    QTest::newRow("a byte order mark") << QByteArray("\n") << QByteArray("\xef\xbb\xbf");
}

void TestStationBook::aSaveKeepsEveryLineAsWritten()
{
    QFETCH(QByteArray, end);
    QFETCH(QByteArray, start);
    // The same text is built with the row's line ending and put after its optional mark. The
    // expected texts below use that ending too, so a save that mixed endings would fail.
    const QByteArray original = start + handWritten(end);
    QVERIFY(writeFile(bookPath(), original));
    StationBook book(bookPath());
    book.load();
    QCOMPARE(book.stations(), HandWrittenStations);
    // Unknown key, broken line, a name that is none, a station without a port.
    const QList<int> lines{6, 13, 14, 17};
    QCOMPARE(book.problems().size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(book.problems()[i].startsWith(bookPath() + ':' + QString::number(lines[i]) + ": "),
                 qPrintable(book.problems()[i]));

    // Saved unchanged: the same bytes.
    book.setStations(book.stations());
    // Broken and unknown lines are not among the stations, so the bytes can only match if the book
    // keeps the file's own lines besides the parsed list.
    QVERIFY2(book.save(), qPrintable(book.saveProblem()));
    QCOMPARE(readFile(bookPath()), original);

    // Each edit changes only its own lines.
    const auto edited = [&](const std::function<void(QList<StationBook::Row>&)>& edit) {
        // Each edit starts from the original text, so edits do not add up. The load that follows
        // is needed as well: the file was just rewritten, and a save from the earlier reading
        // would be refused.
        QVERIFY(writeFile(bookPath(), original));
        book.load();
        QList<StationBook::Row> rows;
        // The first field of a row is the name its section has in the file now, which lets a
        // renamed station find its lines. It is left empty for a new station.
        for (const Station& station : book.stations())
            rows.append({station.name, station});
        edit(rows);
        book.setRows(rows);
        QVERIFY2(book.save(), qPrintable(book.saveProblem()));
    };
    // Builds the expected file by exchanging the first match in the original. If the text is not
    // found, the result is a marker that matches no book, so the comparison fails instead of
    // passing on an unchanged text.
    const auto replaced = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray text = original;
        const qsizetype at = text.indexOf(from);
        return at < 0 ? QByteArray("<not there>") : text.replace(at, from.size(), to);
    };

    edited([](auto& rows) {
        rows.append(StationBook::Row{{}, {"east", "rfc2217://10.0.0.8:4001", "new"}});
    });
    // A new station goes to the end, with one empty line between it and what was there.
    QCOMPARE(readFile(bookPath()), original + end + "[east]" + end +
                                       "port=rfc2217://10.0.0.8:4001" + end + "note=new" + end);

    edited([](auto& rows) {
        rows[0].station.port = "/dev/ttyNUV9";
        rows[0].station.note = "moved";
    });
    // Only the value is exchanged. The blanks around the equals sign stay, those after the old
    // port go, and the unknown baud line keeps its place between the two.
    QCOMPARE(readFile(bookPath()),
             replaced("port = /dev/ttyNUV0  " + end + "baud=9600" + end +
                          "note=roof hut; key at the office",
                      "port = /dev/ttyNUV9" + end + "baud=9600" + end + "note=moved"));

    edited([](auto& rows) { rows[2].station.note = "below"; }); // south had no note
    // A key the section did not have is added right after its port line. The port's single quote
    // mark is left as it was.
    QCOMPARE(readFile(bookPath()),
             replaced("port=\"/dev/q" + end, "port=\"/dev/q" + end + "note=below" + end));

    // The former name in the row is still "west", so the header is rewritten in place and the
    // section is not removed and added again. The name goes in with a separate accent and is
    // written with the single letter Ë.
    edited([](auto& rows) { rows[1].station.name = QStringLiteral("We\u0308st"); });
    QCOMPARE(readFile(bookPath()), replaced("[west]", QStringLiteral("[W\u00EBst]").toUtf8()));

    // A station removed takes its own lines; the broken line after it stays.
    edited([](auto& rows) { rows.removeAt(1); });
    // The empty line before the header goes with the station, so removing one does not leave two
    // empty lines in a row.
    QCOMPARE(readFile(bookPath()), replaced(end + "[west]" + end + "port=socket://10.0.0.7:4001" +
                                                end + "note=C:\\new\\table" + end,
                                            QByteArray()));
    book.load();
    // Only the count is compared, because lines after the removed section have moved up and their
    // numbers have changed.
    QCOMPARE(book.problems().size(), lines.size());

    // A last line without its end gets one before a new station follows.
    QVERIFY(writeFile(bookPath(), "[a]" + end + "port=/dev/ttyNUV0"));
    book.load();
    book.setStations(book.stations() << Station{"b", "/dev/ttyNUV1", {}});
    QVERIFY(book.save());
    // Of the two line ends after the first port, one finishes that line and the other makes the
    // empty line before the new header. An empty note gets no line.
    QCOMPARE(readFile(bookPath()), "[a]" + end + "port=/dev/ttyNUV0" + end + end + "[b]" + end +
                                       "port=/dev/ttyNUV1" + end);
}

void TestStationBook::aSaveWritesThroughALinkKeepingModeAndOwner()
{
    const QString target = m_dir.filePath("dotfiles/stations.ini");
    QVERIFY(writeFile(target, handWritten("\n")));
    // Sets the mode outright, so the comparison after the save does not depend on the umask of
    // whoever runs the test.
    QCOMPARE(::chmod(encoded(target).constData(), 0644), 0);
    QVERIFY(QDir().mkpath(QFileInfo(bookPath()).path()));
    // A relative link is resolved from the folder it lies in, here NUV_Ini, hence the step up.
    // symlink() makes no folders, so that one was created just before.
    QCOMPARE(::symlink("../dotfiles/stations.ini", encoded(bookPath()).constData()), 0);
    struct stat before = {};
    QCOMPARE(::stat(encoded(target).constData(), &before), 0);

    StationBook book(bookPath());
    book.load();
    book.setStations(book.stations() << Station{"east", "/dev/ttyNUV3", {}});
    QVERIFY2(book.save(), qPrintable(book.saveProblem()));

    // Renaming a new file onto the book's path would have put a plain file in place of the link.
    // The save has to find the target and change that.
    QVERIFY(QFileInfo(bookPath()).isSymLink());
    QCOMPARE(readFile(target), handWritten("\n") + "\n[east]\nport=/dev/ttyNUV3\n");
    struct stat after = {};
    QCOMPARE(::stat(encoded(target).constData(), &after), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    QCOMPARE(after.st_mode & 07777, mode_t(0644));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_dir.filePath("dotfiles")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"stations.ini"});
}

void TestStationBook::aSaveFromAStaleCopyIsRefused()
{
    QVERIFY(writeFile(bookPath(), "[north]\nport=/dev/ttyNUV0\n"));
    StationBook first(bookPath());
    StationBook second(bookPath());
    // Both books read the same file before either writes. From the first save on, the second one's
    // copy is out of date.
    first.load();
    second.load();
    first.setStations(first.stations() << Station{"west", "/dev/ttyNUV1", {}});
    QVERIFY(first.save());
    const QByteArray afterFirst = readFile(bookPath());

    second.setStations(second.stations() << Station{"east", "/dev/ttyNUV2", {}});
    QVERIFY(!second.save());
    QVERIFY(second.changedMeanwhile());
    QVERIFY2(second.saveProblem().contains(bookPath()), qPrintable(second.saveProblem()));
    // A refusal must also leave the other writer's station in place, so the bytes are compared as
    // well as the result.
    QCOMPARE(readFile(bookPath()), afterFirst);

    // Never read, a book does not overwrite one that is there; and a removed one is noticed.
    StationBook unread(bookPath());
    unread.setStations({{"x", "/dev/ttyNUV3", {}}});
    QVERIFY(!unread.save());
    QVERIFY(unread.changedMeanwhile());
    // Loads again so that the book knows the file as it stands. The save is then refused because
    // the file it had read is gone; it must not bring back a book someone removed.
    first.load();
    QVERIFY(QFile::remove(bookPath()));
    QVERIFY(!first.save());
    QVERIFY(first.changedMeanwhile());
}

void TestStationBook::editsCarryOverOntoTheBookAsItIsNow()
{
    // These are the stations as the editor first read them. carryOver() compares the edited rows
    // with this list to tell what the user changed from what only the book changed.
    const QList<Station> before{{"a", "/dev/ttyNUV0", {}},
                                {"b", "/dev/ttyNUV1", {}},
                                {"c", "/dev/ttyNUV2", {}},
                                {"f", "/dev/ttyNUV5", {}},
                                {"g", "/dev/ttyNUV6", {}}};
    // The editor: a left alone, b renamed and moved, c removed, f edited, g left alone, d new.
    const QList<StationBook::Row> edited{{"a", before[0]},
                                         {"b", {"b2", "/dev/ttyNUV7", {}}},
                                         {"f", {"f", "/dev/ttyNUV5", "edited"}},
                                         {"g", before[4]},
                                         {{}, {"d", "/dev/ttyNUV3", {}}}};
    // Meanwhile: a's note changed, e added, f and g removed.
    StationBook book(bookPath());
    // This stands for the book as someone else has left it. The test works in memory only, with no
    // load or save.
    book.setStations(
        {{"a", "/dev/ttyNUV0", "meanwhile"}, before[1], before[2], {"e", "/dev/ttyNUV4", {}}});
    // An untouched row follows the book: a takes the new note, and g stays removed. A touched row
    // keeps the edit: b becomes b2, and f comes back although the book dropped it. Its former name
    // is empty because there is no section left to rewrite, so it is added near the end like the
    // new d. The unknown e is kept, and c stays removed.
    const QList<StationBook::Row> expected{{"a", {"a", "/dev/ttyNUV0", "meanwhile"}},
                                           {"b", {"b2", "/dev/ttyNUV7", {}}},
                                           {"e", {"e", "/dev/ttyNUV4", {}}},
                                           {{}, {"f", "/dev/ttyNUV5", "edited"}},
                                           {{}, {"d", "/dev/ttyNUV3", {}}}};
    const QList<StationBook::Row> rows = book.carryOver(before, edited);
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].formerName, expected[i].formerName);
        QCOMPARE(rows[i].station, expected[i].station);
    }
}

void TestStationBook::readersNeverSeeAMissingOrHalfBook()
{
    // One book of many stations, saved again and again while others read it.
    QList<Station> stations;
    // With 200 sections, a reader that got only part of the file would find fewer stations or a
    // broken line.
    for (int i = 0; i < 200; ++i)
        stations.append({QStringLiteral("station-%1").arg(i),
                         QStringLiteral("/dev/ttyNUV%1").arg(i), QStringLiteral("rack %1").arg(i)});
    {
        // The first save is finished before any reader starts, so a missing book can only come
        // from a later save.
        StationBook book(bookPath());
        book.setStations(stations);
        QVERIFY(book.save());
    }
    std::atomic_bool failed{false};
    std::atomic_bool done{false};
    std::unique_ptr<QThread> saver(QThread::create([&] {
        StationBook book(bookPath());
        for (int round = 0; round < 150 && !failed; ++round) {
            // Loads in each round so that the save starts from the current file. Only this thread
            // writes, so a refused save counts as a failure.
            book.load();
            QList<Station> changed = book.stations();
            // A different note in each round makes each save write new contents.
            changed.first().note = QStringLiteral("round %1").arg(round);
            book.setStations(changed);
            if (!book.save())
                failed = true;
        }
        // Set after a failed save too, since the reading loop waits for nothing else.
        done = true;
    }));
    saver->start();
    int reads = 0;
    while (!done) {
        StationBook reader(bookPath());
        reader.load();
        ++reads;
        // Both checks are needed: a missing book loads as empty without any problem, so only the
        // count reveals it, while a line cut short may show up as a problem.
        if (!reader.problems().isEmpty() || reader.stations().size() != stations.size()) {
            // Tells the saving thread to stop at its next round.
            failed = true;
            QVERIFY2(false, qPrintable(QStringLiteral("read %1: %2 stations, %3")
                                           .arg(reads)
                                           .arg(reader.stations().size())
                                           .arg(reader.problems().join(u' '))));
        }
    }
    // Waits for up to 60 seconds and returns false if the thread is still running then. The flag
    // is final only once the thread has ended.
    QVERIFY(saver->wait(60000));
    QVERIFY(!failed);
    QVERIFY(reads > 0);
}

void TestStationBook::aBookThatIsNoFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a named pipe") << "fifo"
                                  << "named pipe";
    QTest::newRow("a link to /dev/zero") << "zero"
                                         << "device";
    QTest::newRow("a folder") << "folder"
                              << "folder";
    // The expected word is the unit, so the message has to state a size.
    QTest::newRow("larger than any book") << "large"
                                          << "MiB";
}

void TestStationBook::aBookThatIsNoFileIsLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // mkfifo and symlink fail if the folder above is missing, and the book's folder may not exist
    // yet.
    QVERIFY(QDir().mkpath(QFileInfo(bookPath()).path()));
    const QByteArray path = encoded(bookPath());
    if (kind == "fifo")
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (kind == "zero") // read only: the book is never written there
        QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(bookPath()));
    else {
        // A proper station comes first, so the contents alone would not be refused. truncate()
        // then extends the file with zero bytes to 5 MiB, which is 5,242,880 bytes, and only the
        // size stands in the way.
        QVERIFY(writeFile(bookPath(), "[north]\nport=/dev/ttyNUV0\n"));
        QCOMPARE(::truncate(path.constData(), 5 * 1024 * 1024), 0);
    }
    struct stat before = {};
    // lstat looks at the link itself. stat would follow it to the device and miss that the link
    // had been replaced.
    QCOMPARE(::lstat(path.constData(), &before), 0);

    // Read at once (a pipe would otherwise wait for a writer for good), said once, empty.
    StationBook book(bookPath());
    book.load();
    QVERIFY(!book.readable());
    QVERIFY(book.stations().isEmpty());
    // The trouble is with the whole file, so the one problem has the path but no line number.
    QCOMPARE(book.problems().size(), 1);
    QVERIFY2(book.problems().first().startsWith(bookPath() + ": ") &&
                 book.problems().first().contains(reason),
             qPrintable(book.problems().first()));
    // A station's name is then an error that names the book; a port still works.
    const StationBook::Resolution north = book.resolve("north");
    QCOMPARE(north.kind, StationBook::Resolution::Kind::Unknown);
    QVERIFY2(north.problem.contains(bookPath()) && north.problem.contains(reason),
             qPrintable(north.problem));
    // A port is recognised by its own form, so it can be used without a readable book.
    QCOMPARE(book.resolve("/dev/ttyNUV0").kind, StationBook::Resolution::Kind::Port);

    // Never written, never replaced.
    book.setStations({{"x", "/dev/ttyNUV0", {}}});
    QVERIFY(!book.save());
    // This refusal differs from the one for a stale copy: nobody changed the file, so loading
    // again would not help.
    QVERIFY(!book.changedMeanwhile());
    struct stat after = {};
    QCOMPARE(::lstat(path.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);

    // The window's settings file is read the same way.
    ConfigFile settings(bookPath());
    settings.load();
    QVERIFY2(settings.problem().contains(reason), qPrintable(settings.problem()));
    QVERIFY(!settings.write("port", {{"name", "/dev/ttyNUV0"}}));
    QCOMPARE(::lstat(path.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
}

void TestStationBook::namesResolveToAStationOrAPort_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("port");   // or what the problem says
    QTest::addColumn<QString>("called"); // the name it goes by
    // The table's column is a plain int, so the kinds are converted here and the result is
    // converted before it is compared.
    const int station = int(StationBook::Resolution::Kind::Station);
    const int port = int(StationBook::Resolution::Kind::Port);
    const int unknown = int(StationBook::Resolution::Kind::Unknown);
    QTest::newRow("station") << "north" << station << "/dev/ttyNUV0"
                             << "north";
    // The name is found in either spelling, but the answer has the book's own, with the single
    // letter ü.
    QTest::newRow("station, its accent apart")
        << QStringLiteral("Su\u0308d") << station << "socket://10.0.0.9:4001"
        << QStringLiteral("S\u00FCd");
    // This looks like a device name, but the book is asked first, so the station's port is the
    // answer.
    QTest::newRow("a station before a port's name") << "ttyUSB0" << station << "/dev/ttyNUV7"
                                                    << "ttyUSB0";
    QTest::newRow("device path") << "/dev/ttyNUV5" << port << "/dev/ttyNUV5"
                                 << "ttyNUV5";
    // A slash makes it a path, even though its last part is also the name of a station in the
    // book.
    QTest::newRow("relative path") << "x/north" << port << "x/north"
                                   << "north";
    // A bare device name is passed on as it is, with no folder put in front.
    QTest::newRow("device name") << "ttyACM0" << port << "ttyACM0"
                                 << "ttyACM0";
    QTest::newRow("serial device name") << "ttyS1" << port << "ttyS1"
                                        << "ttyS1";
    QTest::newRow("COM name") << "COM3" << port << "COM3"
                              << "COM3";
    QTest::newRow("raw TCP") << "socket://host:4001" << port << "socket://host:4001"
                             << "host_4001";
    QTest::newRow("RFC 2217") << "rfc2217://10.0.0.1:4002" << port << "rfc2217://10.0.0.1:4002"
                              << "10.0.0.1_4002";
    QTest::newRow("neither") << "nowhere" << unknown << "no station or port named 'nowhere'"
                             << "";
    QTest::newRow("another case") << "North" << unknown << "no station or port named 'North'"
                                  << "";
    // The section exists but was skipped on loading. The message has to say why, not claim that
    // there is no such station.
    QTest::newRow("a station that cannot be used") << "backup" << unknown << "has no port"
                                                   << "";
}

void TestStationBook::namesResolveToAStationOrAPort()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, port);
    QFETCH(QString, called);
    QVERIFY(writeFile(bookPath(), QStringLiteral("[north]\nport=/dev/ttyNUV0\n"
                                                 "[S\u00FCd]\nport=socket://10.0.0.9:4001\n"
                                                 "[ttyUSB0]\nport=/dev/ttyNUV7\n"
                                                 "[backup]\nnote=no port\n")
                                      .toUtf8()));
    StationBook book(bookPath());
    book.load();
    const StationBook::Resolution r = book.resolve(name);
    QCOMPARE(int(r.kind), kind);
    // For an unknown name the port column holds part of the message. There is no port or name to
    // compare, so the test ends here.
    if (r.kind == StationBook::Resolution::Kind::Unknown) {
        QVERIFY2(r.problem.contains(port) && r.problem.contains(bookPath()), qPrintable(r.problem));
        return;
    }
    QCOMPARE(r.port, port);
    QCOMPARE(r.name, called);
}

void TestStationBook::theWindowsSettingsKeepOtherLines()
{
    const QString path = m_dir.filePath("NUV_Ini/nuv_ini.conf");
    const QByteArray written = "; by hand\n[port]\nname=/dev/ttyNUV0\nextra=yes\n\n[other]\n"
                               "size=1x2\n";
    // init() clears only the book, not this file, so the starting text is written here in full.
    QVERIFY(writeFile(path, written));
    ConfigFile settings(path);
    settings.load();
    QCOMPARE(settings.value("port", "name"), QStringLiteral("/dev/ttyNUV0"));
    QCOMPARE(settings.value("port", "station"), QString());
    // One call changes a key that is there and adds one that is not. The value contains a
    // semicolon, which must stay part of it and not start a comment.
    QVERIFY(settings.write("port", {{"name", "socket://h:1; x"}, {"station", "S\u00FCd"}}));
    // The changed key keeps its line, and the new one goes after the section's last key, before
    // the empty line that separates the next section. The comment and the unknown key stay.
    QCOMPARE(readFile(path),
             QByteArray("; by hand\n[port]\nname=socket://h:1; x\nextra=yes\nstation=S\u00FCd\n"
                        "\n[other]\nsize=1x2\n"));
    // A section that does not exist yet is added at the end, after an empty line, as a new station
    // is in the book.
    QVERIFY(settings.write("new", {{"k", "v"}}));
    QVERIFY(readFile(path).endsWith("size=1x2\n\n[new]\nk=v\n"));
}

// The guiless main sets up a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestStationBook)
#include "tst_stationbook.moc"
