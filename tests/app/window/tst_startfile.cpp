#include "ComComboBox.h"
#include "CommandLine.h"
#include "RecordingDialogs.h"
#include "Resource.h"
#include "SerialPortList.h"
#include "TestBytes.h"
#include "TestFiles.h"
#include "TestWindow.h"
#include "WidgetLookup.h"
#include "mainfrm.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Noted with each message: whether it stood over the shown window.
const QString OverShownWindow = QStringLiteral("over the shown window");

// No port of this machine must be offered to a window under test.
class NoPorts : public SerialPortList
{
public:
    QList<SerialPortEntry> ports() const override { return {}; }
};

// The defaults with the alarm at 7 and the output interval at 30 s.
QByteArray stationFile()
{
    // Index 4 holds 04 and index 18 holds 0A, which the form shows as alarm 4 and interval 10
    // before a load. Both are changed below, so a loaded file can be told from the untouched
    // defaults.
    const QByteArray defaults = QByteArray::fromHex(
        "00 00 00 00 04 00 00 01 00 01 64 FF FE BF B0 00 00 00 0A 00 00 0A 00 0F 00 19 00 32 00 "
        "5A 00 98 00 E1 01 72 02 58 64 FF FE BF B0 00 00 64 FF FE BF B0 00");
    QByteArray bytes = defaults;
    bytes[4] = 7;
    bytes[18] = 30;
    return bytes;
}

} // namespace

class TestStartFile : public QObject
{
    Q_OBJECT

private:
    // One folder for all tests and rows. Nothing may write absent.NUI into it, for the
    // missing-file row counts on that name being free.
    QTemporaryDir m_dir;
    // A member, so it outlives the windows, which are locals of the tests.
    NoPorts m_noPorts;

    // A window offering no port of this machine, not shown yet; its messages say whether they
    // stood over the shown window.
    void open(TestWindow& window)
    {
        window.open({.port = m_dir.filePath(QStringLiteral("no-nuv-port-here")),
                     .ports = &m_noPorts,
                     .show = false});
        window->comComboBox()->fill();
        TMain* w = window.get();
        window.dialogs.noteAtMessage = [w] { return w->isVisible() ? OverShownWindow : QString(); };
    }
    // A file in the scratch folder; its path, or empty when it could not be written.
    QString scratchFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        return writeFile(path, bytes) ? path : QString();
    }
    static QString text(TMain& window, const char* name)
    {
        return child<QWidget>(window, name)->property("text").toString();
    }

private slots:
    void commandLine_data();
    void commandLine();
    void executableRefusesOtherArguments_data();
    void executableRefusesOtherArguments();
    void startWithFileLoadsLikeTheMenu_data();
    void startWithFileLoadsLikeTheMenu();
    void droppedFileIsLoaded_data();
    void droppedFileIsLoaded();
};

// The lists begin with the program name, as argv does, so a file is the second item at the
// earliest.
void TestStartFile::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("runsWindow");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error"); // the start of standard error's first line

    QTest::newRow("nothing") << QStringList{"nuv_ini"} << true << 0 << ""
                             << "";
    QTest::newRow("one file") << QStringList{"nuv_ini", "/data/station.NUI"} << true << 0
                              << "/data/station.NUI"
                              << "";
    // Without the "--" the leading dash would make this name an option.
    QTest::newRow("file after --")
        << QStringList{"nuv_ini", "--", "-odd.NUI"} << true << 0 << "-odd.NUI"
        << "";
    QTest::newRow("unknown option") << QStringList{"nuv_ini", "--port=fake0"} << false << 2 << ""
                                    << "nuv_ini: Unknown option 'port'.";
    QTest::newRow("two files") << QStringList{"/usr/bin/nuv_ini", "a.NUI", "b.NUI"} << false << 2
                               << ""
                               << "nuv_ini: only one parameter file can be loaded";
    QTest::newRow("help") << QStringList{"nuv_ini", "--help"} << false << 0 << ""
                          << "";
    QTest::newRow("version") << QStringList{"nuv_ini", "-v"} << false << 0 << ""
                             << "";
}

void TestStartFile::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, runsWindow);
    QFETCH(int, exitCode);
    QFETCH(QString, file);
    QFETCH(QString, error);

    const CommandLine command(arguments);
    QCOMPARE(command.runsWindow(), runsWindow);
    QCOMPARE(command.exitCode(), exitCode);
    QCOMPARE(command.file(), file);
    // An error must be there exactly when the row expects one. The next check compares only its
    // beginning, so the row "two files" can leave out the rest of the sentence.
    QCOMPARE(command.error().isEmpty(), error.isEmpty());
    QVERIFY2(command.error().startsWith(error) || error.isEmpty(), qPrintable(command.error()));
    // Help and version go to standard output, and only when the window does not run.
    QCOMPARE(command.output().isEmpty(), runsWindow || exitCode != 0);
}

// No program name in these lists: QProcess::start() takes it separately.
void TestStartFile::executableRefusesOtherArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                    << "nuv_ini: Unknown option 'bogus'.\nTry 'nuv_ini --help'";
    QTest::newRow("two files") << QStringList{"a.NUI", "b.NUI"} << 2 << ""
                               << "nuv_ini: only one parameter file can be loaded, 2 were given.";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "nuv-ini 2."
                             << "";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: nuv_ini [options] [FILE]"
                          << "";
    // The toolkit's own options are left to it; the program's are still checked.
    QTest::newRow("toolkit options")
        << QStringList{"-platform", "xcb", "-reverse", "--bogus"} << 2 << ""
        << "nuv_ini: Unknown option 'bogus'.";
}

void TestStartFile::executableRefusesOtherArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcess program;
    // No display at all, as in a terminal over ssh: the answers must not need one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The xcb platform cannot start without an X server. A program that made its QApplication
    // before judging its arguments would abort here and fail the NormalExit check.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    program.setProcessEnvironment(environment);
    // A failed start needs no check of its own: the wait below returns false for it too, as it
    // does after 20 s.
    program.start(QStringLiteral(NUV_INI_EXE), arguments);
    // Ending by itself means it never went into the window's event loop.
    QVERIFY(program.waitForFinished(20000));
    // Before the exit code, which means something only after a normal exit.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString standardOut = QString::fromLocal8Bit(program.readAllStandardOutput());
    QString standardErr = QString::fromLocal8Bit(program.readAllStandardError());
    // Qt's own start-up notes are no part of the program's answer.
    standardErr.remove(QRegularExpression(QStringLiteral("^QStandardPaths:[^\n]*\n"),
                                          QRegularExpression::MultilineOption));
    QCOMPARE(standardOut.isEmpty(), out.isEmpty());
    QVERIFY2(standardOut.startsWith(out) || out.isEmpty(), qPrintable(standardOut));
    QCOMPARE(standardErr.isEmpty(), err.isEmpty());
    QVERIFY2(standardErr.startsWith(err) || err.isEmpty(), qPrintable(standardErr));
}

void TestStartFile::startWithFileLoadsLikeTheMenu_data()
{
    QTest::addColumn<QByteArray>("content"); // the file; absent when null
    QTest::addColumn<bool>("reported");      // "Error while loading parameter set!"
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<QString>("interval");

    QTest::newRow("good file") << stationFile() << false << "7"
                               << "30";
    QTest::newRow("longer file") << stationFile() + "tail" << false << "7"
                                 << "30";
    // A short file replaces what it holds; the rest keeps the defaults.
    QTest::newRow("short file") << stationFile().left(20) << true << "7"
                                << "30";
    // Ten bytes end at index 9: the alarm at 4 arrives, the interval at 18 stays at its default
    // 10. The 20 bytes of the row above end at index 19 and bring both. Either way the load is
    // reported as failed, yet what was read is kept.
    QTest::newRow("shorter file") << stationFile().left(10) << true << "7"
                                  << "10";
    // A null array, which the test takes as the sign to write no file.
    QTest::newRow("missing file") << QByteArray() << true << "4"
                                  << "10";
}

void TestStartFile::startWithFileLoadsLikeTheMenu()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, reported);
    QFETCH(QString, alarm);
    QFETCH(QString, interval);

    const QString path = content.isNull() ? m_dir.filePath(QStringLiteral("absent.NUI"))
                                          : scratchFile(QStringLiteral("start.NUI"), content);
    QVERIFY(!path.isEmpty());

    TestWindow window;
    open(window);
    const RecordingDialogs& dialogs = window.dialogs;
    QCOMPARE(stationFile().size(), 51);
    window->showAndLoad(path);
    QVERIFY(window->isVisible());
    QVERIFY(dialogs.messages.isEmpty()); // the window first, the file after
    QCOMPARE(text(*window, "Alarm_Edit"),
             QStringLiteral("4")); // the defaults of the first activation
    QCoreApplication::processEvents();

    const QList<Message> expected =
        reported ? QList<Message>{{Resource::CaptionError, Resource::LoadFailed, true, false,
                                   OverShownWindow}}
                 : QList<Message>{};
    QCOMPARE(dialogs.messages, expected);
    QCOMPARE(text(*window, "Alarm_Edit"), alarm);
    QCOMPARE(text(*window, "data_interval_Edit"), interval);

    // Exactly what "Load parameter set" makes of the same file.
    TestWindow menuWindow;
    open(menuWindow);
    RecordingDialogs& menuDialogs = menuWindow.dialogs;
    menuWindow->show();
    menuDialogs.fileAnswers << path;
    child<QAction>(*menuWindow, "Parametersatzladen")->trigger();
    QCOMPARE(menuDialogs.fileDialogs, QList{WindowDialogs::FileDialog::Open});
    QCOMPARE(dialogs.messages, menuDialogs.messages);
    QCOMPARE(toBytes(window->parameterSet()), toBytes(menuWindow->parameterSet()));
    QVERIFY(window->fields() == menuWindow->fields());
}

void TestStartFile::droppedFileIsLoaded_data()
{
    QTest::addColumn<QString>("target");  // where the drop lands
    QTest::addColumn<QString>("payload"); // "file", "two files", "text", "remote"
    QTest::addColumn<bool>("loaded");

    QTest::newRow("file on the window") << ""
                                        << "file" << true;
    QTest::newRow("file on an edit") << "OffsetX_Edit"
                                     << "file" << true;
    QTest::newRow("file on a spin field") << "Alarm_Edit"
                                          << "file" << true;
    QTest::newRow("two files") << ""
                               << "two files" << false;
    QTest::newRow("remote file") << ""
                                 << "remote" << false;
    QTest::newRow("text on an edit") << "OffsetX_Edit"
                                     << "text" << false;
}

void TestStartFile::droppedFileIsLoaded()
{
    QFETCH(QString, target);
    QFETCH(QString, payload);
    QFETCH(bool, loaded);

    const QString path = scratchFile(QStringLiteral("dropped.NUI"), stationFile());
    TestWindow window;
    open(window);
    const RecordingDialogs& dialogs = window.dialogs;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QByteArray before = toBytes(window->parameterSet());

    QWidget* on = target.isEmpty() ? window.get() : window->findChild<QWidget*>(target);
    QVERIFY(on);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(on))
        on = spin->findChild<QLineEdit*>(); // the part that takes drops
    QVERIFY(on);

    QMimeData data;
    if (payload == QLatin1String("file"))
        data.setUrls({QUrl::fromLocalFile(path)});
    else if (payload == QLatin1String("two files"))
        data.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)});
    else if (payload == QLatin1String("remote"))
        data.setUrls({QUrl(QStringLiteral("https://example.org/station.NUI"))});
    if (payload != QLatin1String("text"))
        data.setText(path); // file managers add the path as text too
    else
        data.setText(QStringLiteral("123"));

    const QPoint centre = on->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(on, &enter);
    if (target.isEmpty())
        QCOMPARE(enter.isAccepted(), loaded); // the window takes nothing else
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(on, &drop);
    QCoreApplication::processEvents();

    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(toBytes(window->parameterSet()), loaded ? stationFile() : before);
    QCOMPARE(text(*window, "Alarm_Edit"), loaded ? QStringLiteral("7") : QStringLiteral("4"));
    if (loaded && !target.isEmpty())
        QVERIFY(!on->property("text").toString().contains(path)); // not pasted as text
}

// Makes the QApplication that the windows and their events need, then runs the slots.
QTEST_MAIN(TestStartFile)
#include "tst_startfile.moc"
