#include "LogbookDialog.h"

#include "Logbook.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// "Logbook...": the place is tested off the window's thread, and a password is never taken.
class TestLogbookDialog : public QObject
{
    Q_OBJECT
private slots:
    void aFileLogbookIsTested();
    void aServerThatDoesNotAnswerNeverHoldsTheWindow();
    void aPasswordIsRefused();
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

QTEST_MAIN(TestLogbookDialog)
#include "tst_logbookdialog.moc"
