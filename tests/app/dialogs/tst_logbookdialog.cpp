#include "LogbookDialog.h"

#include "HistoryModel.h"
#include "Logbook.h"
#include "PgServer.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// "Logbook...": the place is tested off the window's thread, and a password is never taken;
// the history reads the team's logbook as it reads the file.
class TestLogbookDialog : public QObject
{
    Q_OBJECT
private slots:
    void aFileLogbookIsTested();
    void aServerThatDoesNotAnswerNeverHoldsTheWindow();
    void aPasswordIsRefused();
    void theHistoryReadsTheTeamsLogbook();
};

void TestLogbookDialog::aFileLogbookIsTested()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("team.sqlite"));
    QVERIFY(!Logbook(path).record(LogEntry{}).failed());
    LogbookDialog dialog(path);
    QSignalSpy tested(&dialog, &LogbookDialog::tested);
    dialog.findChild<QPushButton*>(QStringLiteral("test"))->click();
    QVERIFY(tested.wait(10000));
    QVERIFY2(dialog.testResult().contains(u"can be used"), qPrintable(dialog.testResult()));
    QCOMPARE(dialog.where(), path);
}

void TestLogbookDialog::aServerThatDoesNotAnswerNeverHoldsTheWindow()
{
    // A server that takes the connection and never says a word: libpq waits for its time-out.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    LogbookDialog dialog(
        QStringLiteral("postgresql://nobody@127.0.0.1:%1/nuv").arg(silent.serverPort()));
    QSignalSpy tested(&dialog, &LogbookDialog::tested);
    QElapsedTimer clicked;
    clicked.start();
    dialog.findChild<QPushButton*>(QStringLiteral("test"))->click();
    // The click returned at once; the answer comes later, on this thread.
    QVERIFY(clicked.elapsed() < 1000);
    QVERIFY(tested.isEmpty());
    QVERIFY(tested.wait(20000));
    QVERIFY2(!dialog.testResult().contains(u"can be used"), qPrintable(dialog.testResult()));
}

void TestLogbookDialog::aPasswordIsRefused()
{
    LogbookDialog dialog(QStringLiteral("postgresql://anna:s3cret@db.example/nuv"));
    dialog.show();
    dialog.accept();
    QVERIFY(dialog.result() != QDialog::Accepted);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.testResult().contains(u".pgpass"));
    QVERIFY(!dialog.testResult().contains(u"s3cret"));
}

void TestLogbookDialog::theHistoryReadsTheTeamsLogbook()
{
    const PgServer server;
    QVERIFY2(server.problem().isEmpty(), qPrintable(server.problem()));
    qputenv("PGPASSWORD", server.password().toUtf8());
    QVERIFY(server.createDatabase(QStringLiteral("history")));
    // hill, renamed hill-top in the book: its history comes by its port's identity.
    Logbook logbook(server.uri(QStringLiteral("history")));
    logbook.setIdentities([](const QString& name) -> QString {
        return name == u"hill-top" ? QStringLiteral("tcp://10.0.0.7:4001") : QString();
    });
    QList<LogEntry> entries;
    for (int i = 0; i < 3; ++i) {
        LogEntry e;
        e.timeMs = 1'767'000'000'000 + i * 1000;
        e.frontEnd = LogFrontEnd::Window;
        e.operation = LogOperation::Read;
        e.outcome = LogOutcome::Ok;
        e.station = i < 2 ? QStringLiteral("hill") : QStringLiteral("hill-top");
        e.port = QStringLiteral("socket://10.0.0.7:4001");
        e.portIdentity = QStringLiteral("tcp://10.0.0.7:4001");
        e.set.emplace();
        e.set->fill(std::uint8_t(i));
        entries << e;
    }
    QVERIFY(!logbook.record(entries).failed());

    HistoryModel model(logbook);
    Logbook::Selection selection;
    selection.stations = {QStringLiteral("hill-top")};
    model.select(selection, HistoryFolding::Reads::All);
    QVERIFY(QTest::qWaitFor([&] { return model.complete(); }, 20000));
    QCOMPARE(model.status().kind, Logbook::Status::Kind::Done);
    QCOMPARE(model.rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(model.index(row, HistoryModel::IndexColumn).data().toString(),
                 QStringLiteral("-%1").arg(row));
    QVERIFY(model.line(0).newest.before);
    QCOMPARE(model.line(2).newest.record.entry.station, "hill");
}

QTEST_MAIN(TestLogbookDialog)
#include "tst_logbookdialog.moc"
