#include "StationBook.h"
#include "TestFiles.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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

private:
    QString bookPath() const { return m_dir.filePath("NUV_Ini/stations.ini"); }
    QTemporaryDir m_dir;
};

void TestStationBook::init()
{
    QVERIFY(m_dir.isValid());
    QFile::remove(bookPath());
}

void TestStationBook::theBookLivesInTheUsersConfigFolder()
{
    QStandardPaths::setTestModeEnabled(true);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QStandardPaths::setTestModeEnabled(false);
    // The one file both programs share, whatever each program calls itself.
    const QString path = []() {
        QStandardPaths::setTestModeEnabled(true);
        const QString p = StationBook::defaultPath();
        QStandardPaths::setTestModeEnabled(false);
        return p;
    }();
    QCOMPARE(path, config + "/NUV_Ini/stations.ini");
}

void TestStationBook::readsAHandWrittenBook()
{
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
    QCOMPARE(book.stations().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(book.stations()[i].name, expected[i].name);
        QCOMPARE(book.stations()[i].port, expected[i].port);
        QCOMPARE(book.stations()[i].note, expected[i].note);
    }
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
    QTest::newRow("the same name twice") << good + "[a]\nport=/dev/other\n"
                                         << QList<int>{3} << QStringList{"a"};
    QTest::newRow("a station without a port") << good + "[b]\nnote=spare\n"
                                              << QList<int>{3} << QStringList{"a"};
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
    QCOMPARE(book.problems().size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(book.problems()[i].startsWith(bookPath() + ':' + QString::number(lines[i]) + ": "),
                 qPrintable(book.problems()[i]));
    // The first station keeps its own port: nothing of a skipped section leaks into it.
    QCOMPARE(book.find("a")->port, QStringLiteral("/dev/ttyNUV0"));
}

void TestStationBook::whatIsSavedReadsBackTheSame()
{
    const QList<Station> stations{
        {"z-last", "/dev/ttyNUV9", ""},
        {"north", "socket://host.example:4001", "note; with = and , \"quotes\" and ümlaut"},
        {"a.1", "rfc2217://10.0.0.1:4002", " spaces around "},
    };
    StationBook book(bookPath()); // its folder does not exist yet
    book.setStations(stations);
    QVERIFY(book.save());
    StationBook again(bookPath());
    again.load();
    QVERIFY2(again.problems().isEmpty(), qPrintable(again.problems().join('\n')));
    QCOMPARE(again.stations(), book.stations());
    // In the order given; the blanks around a value are not part of it.
    QCOMPARE(again.stations().first().name, QStringLiteral("z-last"));
    QCOMPARE(again.stations().last().note, QStringLiteral("spaces around"));
    // A person can read it: one section per station, the port as it is.
    const QByteArray text = readFile(bookPath());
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
    QTest::newRow("space") << "a b"
                           << "/dev/ttyNUV0" << false;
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
    const QString problem = StationBook::check(
        {name, port, {}}, {{"south", "/dev/x", {}}, {QStringLiteral("S\u00FCd"), "/dev/y", {}}});
    QCOMPARE(problem.isEmpty(), ok);
}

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

QTEST_GUILESS_MAIN(TestStationBook)
#include "tst_stationbook.moc"
