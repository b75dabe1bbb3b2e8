// The device and file handlers of the main window, driven through the window's buttons and
// menu entries, against a simulated device on a pseudo-terminal and files in a scratch folder.
#include "ClockPickers.h"
#include "ClockSetter.h"
#include "ComComboBox.h"
#include "ComPort.h"
#include "DeviceDates.h"
#include "FileSizeLimit.h"
#include "FormBinding.h"
#include "FormSource.h"
#include "Pacer.h"
#include "PcClockState.h"
#include "RecordingDialogs.h"
#include "Resource.h"
#include "SerialServerProcess.h"
#include "SimulatedNuv.h"
#include "SpinEdit.h"
#include "TestBytes.h"
#include "TestFiles.h"
#include "TestWindow.h"
#include "WidgetLookup.h"
#include "mainfrm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <optional>
#include <sys/stat.h>

namespace {

// Uses lstat rather than stat, so the node itself is judged: a symbolic link to a pipe, a regular
// file put in the pipe's place and a missing path all give false.
bool isPipe(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// A set in which nearly every byte tells its position: byte i holds 0x30 + i, so position 11 is
// 0x3B and the last, position 50, is 0x62. A swapped or shifted byte therefore shows up in a
// comparison. No byte reaches 0x77 or 0xFF, which other tests rely on when they add such values
// themselves.
ParameterSet deviceSet()
{
    ParameterSet set{};
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = static_cast<std::uint8_t>(0x30 + i);
    // These positions leave the pattern for small values. Position 8 is the output format: 3
    // selects "Absolute + relative values + K-index", while the pattern's 0x38 would be no entry
    // of the list.
    set[5] = 1;
    set[7] = 0;
    set[8] = 3;
    set[9] = 0;
    return set;
}

} // namespace

class TestHandlers : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can make a new one for each test and a test can swap devices
    // halfway, as hangUpDuringSendLeavesProgramUsable does.
    std::unique_ptr<SimulatedNuv> m_device;
    TestWindow m_window;
    NoPauses m_noPauses;
    RecordingDialogs& m_dialogs = m_window.dialogs;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Wall clock in milliseconds just before the simulator starts. Adding a received byte's
    // elapsedMs to it gives the wall time of that byte, a little early at most. It belongs to the
    // simulator made in init(), not to one a test creates later.
    qint64 m_wallAtDeviceStart = 0;

    // The leading :: is needed, as this member hides the free function of the same name.
    template <typename W> W* child(const char* name) { return ::child<W>(*m_window, name); }
    QString offsetX() { return child<QLineEdit>("OffsetX_Edit")->text(); }
    void click(const char* button) { child<QPushButton>(button)->click(); }
    void trigger(const char* action) { child<QAction>(action)->trigger(); }
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // A failing QVERIFY or QCOMPARE returns from this helper only, so the caller goes on:
    // cleanup() still closes the window and drops the device after a failure here.
    void checkIdle()
    {
        QVERIFY(!m_window->comPort().connected());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

private slots:
    // The order matters: the clock is read before the simulator starts, and the simulator must
    // exist before the window opens, because the window is given its port name.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Taken before the simulator's own start, so wall times derived from its records are
        // never later than the truth.
        m_wallAtDeviceStart = QDateTime::currentMSecsSinceEpoch();
        m_device = std::make_unique<SimulatedNuv>();
        // No real port on offer in the selector; the link goes to the simulated device.
        m_window.open(m_device->portName(), &m_noPauses);
        // The text returned here becomes the last value of each recorded Message. It shows whether
        // a message came before or after the fields were refreshed: "-82000" there means the form
        // still held its defaults.
        m_dialogs.noteAtMessage = [this] { return offsetX(); }; // OffsetX_Edit at that moment
        QCOMPARE(offsetX(), QStringLiteral("-82000"));          // defaults are in
    }
    // Runs after failed tests too. The window is closed while its device still exists, and only
    // then is the device dropped.
    void cleanup()
    {
        checkIdle();
        m_window.close();
        m_device.reset();
    }

    void dateAndTimeButtonsSendThePickers();
    void pickersFollowTheUtcClockUntilEdited();
    void followingPickersSendTheSecondOfSending_data();
    void followingPickersSendTheSecondOfSending();
    void receiveShowsDeviceParameters();
    void receiveFromSilentDevice();
    void receiveWithDifferingCopies();
    void receiveThroughNetworkPort();
    void sendWritesFieldsAndReportsEcho_data();
    void sendWritesFieldsAndReportsEcho();
    void absentPortForEveryButton_data();
    void absentPortForEveryButton();
    void noPortChosenForEveryButton_data() { absentPortForEveryButton_data(); }
    void noPortChosenForEveryButton();
    void datePickerHoldsOnlyTheDevicesYears_data();
    void datePickerHoldsOnlyTheDevicesYears();
    void hangUpDuringSendLeavesProgramUsable();
    void utcClockInStepWithTheSecond();
    void utcClockAtMidnight();
    void utcClockOnlyFromARightClock_data();
    void utcClockOnlyFromARightClock();
    void utcClockPairWaitsForAClose_data();
    void utcClockPairWaitsForAClose();
    void unusableFieldsAskBeforeSending_data();
    void unusableFieldsAskBeforeSending();

    void saveAfterDefaultsWritesFactoryBytes();
    void loadLongFileTakesFirst51Bytes();
    void loadShortFileReportsThenShows();
    void loadUnknownOutputFormatSelectsNothing();
    void cancelledDialogsChangeNothing();
    void failedSaveKeepsExistingFile_data();
    void failedSaveKeepsExistingFile();
    void reservedBytesOfLoadedFileComeBackInSave();
};

void TestHandlers::dateAndTimeButtonsSendThePickers()
{
    child<QDateTimeEdit>("Datum_DateTimePicker")->setDate(QDate(2002, 5, 24));
    child<QDateTimeEdit>("Uhrzeit_DateTimePicker")->setTime(QTime(13, 5, 9));
    // Enter in a field presses the default button, the date button.
    QTest::keyClick(child<QLineEdit>("OffsetY_Edit"), Qt::Key_Return);
    click("Time_Button");
    QVERIFY(m_device->waitForReceived(12, 10000));
    QCOMPARE(m_device->receivedBytes(),
             std::vector<std::uint8_t>(
                 {0x02, 0x18, 0x05, 0x02, 0xFF, 0x1B, 0x01, 0x0D, 0x05, 0x09, 0xFF, 0x1B}));
    QVERIFY(m_dialogs.messages.isEmpty());
}

void TestHandlers::pickersFollowTheUtcClockUntilEdited()
{
    auto* date = child<QDateTimeEdit>("Datum_DateTimePicker");
    auto* time = child<QDateTimeEdit>("Uhrzeit_DateTimePicker");
    auto* state = child<QLabel>("Clock_Label");
    auto* now = child<QPushButton>("Now_Button");
    ClockPickers& pickers = m_window->clockPickers();
    QDateTime clock = QDateTime::fromString("2026-03-01T23:59:58.250Z", Qt::ISODateWithMs);
    pickers.setClock([&clock] { return clock; });

    // UTC, whatever this PC's zone, and the next tick at the start of the next second.
    QCOMPARE(date->date(), QDate(2026, 3, 1));
    QCOMPARE(time->time(), QTime(23, 59, 58));
    QVERIFY(pickers.dateFollows() && pickers.timeFollows());
    QVERIFY2(pickers.msToNextTick() > 700 && pickers.msToNextTick() <= 750,
             qPrintable(QString::number(pickers.msToNextTick())));
    QCOMPARE(state->text(), QStringLiteral("Following this PC's UTC clock"));
    QVERIFY(!now->isEnabled());

    // The real timer moves both on, midnight included.
    clock = QDateTime::fromString("2026-03-01T23:59:59.999Z", Qt::ISODateWithMs);
    clock = clock.addMSecs(1);
    QTRY_COMPARE(time->time(), QTime(0, 0, 0));
    QCOMPARE(date->date(), QDate(2026, 3, 2));

    // A key that edits stops the time picker only; the date goes on following.
    time->setFocus();
    time->setCurrentSection(QDateTimeEdit::HourSection);
    QTest::keyClick(time, Qt::Key_Up);
    QVERIFY(!pickers.timeFollows());
    QVERIFY(pickers.dateFollows());
    QCOMPARE(time->time(), QTime(1, 0, 0));
    QCOMPARE(state->text(), QStringLiteral("Time as you set it"));
    QVERIFY(now->isEnabled());
    clock = clock.addSecs(5);
    QTest::qWait(1100);
    QCOMPARE(time->time(), QTime(1, 0, 0)); // held
    QCOMPARE(date->date(), QDate(2026, 3, 2));

    // Moving between the sections changes nothing; the date picker's calendar does.
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Right);
    QVERIFY(pickers.dateFollows());
    date->setDate(QDate(2026, 4, 1));
    QVERIFY(!pickers.dateFollows());
    QCOMPARE(state->text(), QStringLiteral("Date and time as you set them"));

    // Once stopped, nothing ticks: no wake-ups for nothing.
    QCOMPARE(pickers.msToNextTick(), -1);

    // Back to the clock: one click, or Ctrl+Space in a picker.
    now->click();
    QVERIFY(pickers.dateFollows() && pickers.timeFollows());
    QCOMPARE(time->time(), clock.time());
    QVERIFY(pickers.msToNextTick() >= 0);
    QTest::keyClick(time, Qt::Key_Down);
    QVERIFY(!pickers.timeFollows());
    QTest::keyClick(time, Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(pickers.timeFollows());
    QCOMPARE(state->text(), QStringLiteral("Following this PC's UTC clock"));
    QVERIFY(!now->isEnabled());
}

void TestHandlers::followingPickersSendTheSecondOfSending_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("frame");
    // The click came at 11:59:58.6 by the picker; the frame goes when the link is open, at
    // the start of the second after 12:30:41.4.
    QTest::newRow("time") << "Time_Button" << QByteArray("010c1e2aff1b");
    QTest::newRow("date") << "Date_Button" << QByteArray("021f0c1aff1b");
}

void TestHandlers::followingPickersSendTheSecondOfSending()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, frame);
    m_window->clockPickers().setClock(
        [] { return QDateTime::fromString("2026-12-31T11:59:58.600Z", Qt::ISODateWithMs); });
    QList<ClockSetter::Clock::time_point> waits;
    const auto sending = QDateTime::fromString("2026-12-31T12:30:41.400Z", Qt::ISODateWithMs);
    m_window->setClockSeam([&waits, sending](ClockSetter& setter) {
        setter.now = [sending] {
            return ClockSetter::Clock::time_point(
                std::chrono::milliseconds(sending.toMSecsSinceEpoch()));
        };
        setter.sleepUntil = [&waits](ClockSetter::Clock::time_point t) { waits << t; };
    });
    click(qPrintable(button));
    QVERIFY(m_device->waitForReceived(6, 10000));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(m_device->receivedBytes().data()), 6).toHex(),
             frame);
    if (button == "Time_Button") {
        QCOMPARE(waits.size(), 1);
        QCOMPARE(waits[0].time_since_epoch(),
                 std::chrono::milliseconds(sending.toMSecsSinceEpoch() + 600));
    }
    QVERIFY(m_dialogs.messages.isEmpty());
}

// The expected fields come from ParameterSetToForm, so this proves that the window shows what that
// conversion yields, not that the conversion itself is right. The output format is checked against
// a literal text as well.
void TestHandlers::receiveShowsDeviceParameters()
{
    const ParameterSet set = deviceSet();
    m_device->setParameterSet(set);
    click("Empfangen_Button");

    ParameterFields expected;
    ParameterSetToForm(set, expected);
    QVERIFY(m_window->fields() == expected);
    QVERIFY(m_window->parameterSet() == set);
    // The last value is the new offset, not "-82000": the fields must be filled before the success
    // message appears.
    QCOMPARE(m_dialogs.messages,
             QList<Message>({{Resource::CaptionNuv, "Parameter read successful...", false, false,
                              expected[u"OffsetX_Edit"].text}}));
    QCOMPARE(m_window->gauge(), 0);
    QCOMPARE(child<QComboBox>("rs232_mode_ComboBox")->currentText(),
             QStringLiteral("Absolute + relative values + K-index"));
}

// With no answer at all, the read must end by itself with an error, leave the default fields in
// place and set the gauge back to 0.
void TestHandlers::receiveFromSilentDevice()
{
    m_device->setFault(SimulatedNuv::Fault::Silent);
    click("Empfangen_Button");
    QCOMPARE(m_dialogs.messages,
             QList<Message>({{"Error!", "NUV does not respond!", true, false, "-82000"}}));
    QCOMPARE(m_window->gauge(), 0);
}

void TestHandlers::receiveThroughNetworkPort()
{
    // The operator picks the selector's last entry, fills in the dialog, then reads: through
    // ser2net's RFC 2217 port in front of the device.
    const auto kind = SerialServerProcess::Kind::Ser2NetRfc2217;
    if (SerialServerProcess::program(kind).isEmpty())
        QSKIP("ser2net is not installed");
    // A local object, so the server is gone before cleanup() closes the window and drops the
    // device behind it.
    SerialServerProcess server(kind, m_device->portName());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    ParameterSet set = deviceSet();
    // RFC 2217 runs over Telnet, where 0xFF introduces a command and must be doubled as data, and
    // 0x0D has rules of its own. Both must arrive as plain bytes; a link that skips the escaping
    // would lose or shift part of the set.
    set[20] = 0xFF;
    set[21] = 0x0D;
    m_device->setParameterSet(set);

    // The network port entry asks the window's dialogs (the dialog itself: tst_comcombobox).
    m_dialogs.networkPortAnswers = {server.portName()};
    ComComboBox* box = m_window->comComboBox();
    // The signal is emitted by hand because Qt sends activated only for a choice made by the user,
    // not for an index set from code. The last entry is the network port.
    emit box->activated(box->count() - 1);
    // Keeps the event loop turning until the question is recorded, so it need not be asked before
    // the emit returns.
    QTRY_COMPARE(m_dialogs.networkPortQuestions.size(), 1);
    QCOMPARE(m_window->comPort().port(), server.portName());
    QCOMPARE(box->currentText(), server.portName());

    click("Empfangen_Button");
    QVERIFY(m_window->parameterSet() == set);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages[0].text, QStringLiteral("Parameter read successful..."));
}

// The device sends the set twice and the fault alters the second copy. The read must report an
// error, and the "-82000" noted with the message shows that the fields had not been refreshed.
void TestHandlers::receiveWithDifferingCopies()
{
    m_device->setParameterSet(deviceSet());
    m_device->setFault(SimulatedNuv::Fault::SecondCopyDiffers, 12);
    click("Empfangen_Button");
    QCOMPARE(m_dialogs.messages, QList<Message>({{"Error!", "Error while reading parameter set!",
                                                  true, false, "-82000"}}));
    QVERIFY(m_window->parameterSet() == deviceSet()); // the first copy, not shown
}

void TestHandlers::sendWritesFieldsAndReportsEcho_data()
{
    QTest::addColumn<bool>("echoDiffers");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("echo equal") << false << "NUV"
                                << "Parameter write successful...";
    QTest::newRow("echo differs") << true << "Error!"
                                  << "Error while writing parameter set!";
}

// The window compares the device's echo with what it sent. echoDiffers also serves as the expected
// error icon flag, since only the failing row shows an error.
void TestHandlers::sendWritesFieldsAndReportsEcho()
{
    QFETCH(bool, echoDiffers);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    if (echoDiffers)
        m_device->setFault(SimulatedNuv::Fault::EchoDiffers, 40);
    child<QLineEdit>("OffsetX_Edit")->setText("-12");

    click("Senden_Button");

    QCOMPARE(m_dialogs.messages, QList<Message>({{caption, text, echoDiffers, true, "-12"}}));
    // The offset fills positions 11 to 14, highest byte first. -12 is FF FF FF F4, so position 14
    // holds F4; the default -82000 would have left B0 there.
    QCOMPARE(m_device->lastWritten()[14], 0xF4); // -12, collected before sending
    QCOMPARE(m_window->gauge(), 0);
}

void TestHandlers::absentPortForEveryButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("set date") << "Date_Button";
    QTest::newRow("set time") << "Time_Button";
    QTest::newRow("UTC clock") << "Utc_Button";
    QTest::newRow("receive") << "Empfangen_Button";
    QTest::newRow("send") << "Senden_Button";
}

// The port name points into the fresh scratch folder, where nothing of that name exists, so
// opening it fails with "No such file or directory" whatever ports the PC has.
void TestHandlers::absentPortForEveryButton()
{
    QFETCH(QString, button);
    m_window->comPort().setPort(path("absent-port"));
    const QByteArray before = toBytes(m_window->parameterSet());
    click(qPrintable(button));
    // The old text stays the first line; the second says what to do.
    const QString shown = "Unable to open com port (No such file or directory)\n" +
                          path("absent-port") +
                          " is not there: the adapter was unplugged, or the port does not "
                          "exist. Plug it in or choose another port.";
    QCOMPARE(m_dialogs.messages, QList<Message>({{Resource::Title, shown, true, false, "-82000"}}));
    // A failed open must not touch the set, which matters most for the receive button, whose job
    // is to overwrite it.
    QCOMPARE(toBytes(m_window->parameterSet()), before);
}

void TestHandlers::noPortChosenForEveryButton()
{
    // A default-constructed ComPort supplies the start name, so the test need not repeat it. Both
    // steps are needed: the link must lose the simulator's name and the selector must have no
    // entry.
    QFETCH(QString, button);
    // The start's port name, and a selector without a port: nothing was ever chosen.
    m_window->comPort().setPort(ComPort().port());
    m_window->comComboBox()->fill(QStringList{});
    click(qPrintable(button));
    const QString shown =
        QStringLiteral("No port is chosen: pick the NUV's port under COM - Port selection.");
    QCOMPARE(m_dialogs.messages, QList<Message>({{Resource::Title, shown, true, false, "-82000"}}));
    // The simulator is still running, so a window that fell back on the port used before would be
    // caught here.
    QVERIFY(m_device->receivedBytes().empty());
}

// The year travels as one byte counted from 2000, so 2000 is sent as 0 and 2255 as 255. A date
// outside that range must stop at the nearest end instead of wrapping round.
void TestHandlers::datePickerHoldsOnlyTheDevicesYears_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("shown");
    QTest::newRow("1999 stops at 2000") << QDate(1999, 12, 31) << QDate(2000, 1, 1);
    QTest::newRow("2000") << QDate(2000, 1, 1) << QDate(2000, 1, 1);
    QTest::newRow("2255") << QDate(2255, 12, 31) << QDate(2255, 12, 31);
    QTest::newRow("2256 stops at 2255") << QDate(2256, 1, 1) << QDate(2255, 12, 31);
}

void TestHandlers::datePickerHoldsOnlyTheDevicesYears()
{
    QFETCH(QDate, date);
    QFETCH(QDate, shown);
    auto* picker = child<QDateTimeEdit>("Datum_DateTimePicker");
    picker->setDate(date);
    QCOMPARE(picker->date(), shown);
    // Stepping past the end goes nowhere.
    picker->setFocus();
    // Presses towards the end under test: Down when the picker stands in 2000, Up when it stands
    // in 2255. The check that follows asks only for a date within the range, not for an exact one.
    QTest::keyClick(picker, shown.year() == 2000 ? Qt::Key_Down : Qt::Key_Up);
    QVERIFY(DeviceDates::holds(picker->date()));
}

// The device goes away in the middle of the transfer. The failure must be reported once, the port
// closed and the cursor restored, and the same window must then be able to read from a new device.
void TestHandlers::hangUpDuringSendLeavesProgramUsable()
{
    m_device->setFault(SimulatedNuv::Fault::HangUpAfterN, 20);
    click("Senden_Button");
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages[0].caption, Resource::Title);
    // Whether the loss is noticed while writing or while reading depends on timing, so either
    // message is accepted. The part after the bracket is left open.
    QVERIFY2(m_dialogs.messages[0].text.startsWith("WriteFile function failed (") ||
                 m_dialogs.messages[0].text.startsWith("ReadFile function failed ("),
             qPrintable(m_dialogs.messages[0].text));
    QVERIFY(m_dialogs.messages[0].errorIcon);
    // Checked here as well as in cleanup(), because the next read opens the port again and would
    // hide a state left behind by the failed send.
    checkIdle();

    // Another device on another port: the window works on.
    m_device = std::make_unique<SimulatedNuv>();
    m_device->setParameterSet(deviceSet());
    m_window->comPort().setPort(m_device->portName());
    click("Empfangen_Button");
    // Takes the last message, as the one about the hang-up is still in the list.
    QCOMPARE(m_dialogs.messages.last().text, QStringLiteral("Parameter read successful..."));
}

void TestHandlers::utcClockInStepWithTheSecond()
{
    // The real clock and the real wait: the time frame leaves once its second has begun.
    const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
    click("Utc_Button");
    QVERIFY(m_device->waitForReceived(12, 10000));
    const auto received = m_device->received();
    QCOMPARE(received.size(), std::size_t(12)); // one date frame, one time frame
    QCOMPARE(int(received[0].byte), 0x02);
    QCOMPARE(int(received[6].byte), 0x01);
    const QDateTime moment(QDate(2000 + received[3].byte, received[2].byte, received[1].byte),
                           QTime(received[7].byte, received[8].byte, received[9].byte), Qt::UTC);
    QVERIFY(moment.isValid());
    const qint64 momentMs = moment.toMSecsSinceEpoch();
    QVERIFY(momentMs > startedMs);
    // Its seconds are the UTC clock's as it leaves: not before the second (the records are
    // whole milliseconds from a start a little after the reading), and within it.
    const qint64 leftMs = m_wallAtDeviceStart + received[6].elapsedMs;
    QVERIFY2(
        leftMs >= momentMs - 2 && leftMs < momentMs + 1000,
        qPrintable(QStringLiteral("time frame %1 ms after its second").arg(leftMs - momentMs)));
    // The date went out before that second began.
    QVERIFY(m_wallAtDeviceStart + received[5].elapsedMs <= momentMs);
    QCOMPARE(child<QStatusBar>("StatusBar1")->currentMessage(),
             QStringLiteral("Clock of %1 set to %2 UTC")
                 .arg(m_device->portName(), moment.toString("yyyy-MM-dd HH:mm:ss")));
    QVERIFY(m_dialogs.messages.isEmpty());
    QVERIFY(m_dialogs.questions.isEmpty());
}

void TestHandlers::utcClockAtMidnight()
{
    // Half a second before the new year: both frames carry the new day.
    QList<ClockSetter::Clock::time_point> waits;
    m_window->setClockSeam([&waits](ClockSetter& setter) {
        setter.now = [] {
            return ClockSetter::Clock::time_point(std::chrono::milliseconds(
                QDateTime::fromString("2026-12-31T23:59:59.500Z", Qt::ISODateWithMs)
                    .toMSecsSinceEpoch()));
        };
        setter.sleepUntil = [&waits](ClockSetter::Clock::time_point t) { waits << t; };
    });
    trigger("Menu_UtcClock");
    QVERIFY(m_device->waitForReceived(12, 10000));
    QCOMPARE(toBytes(m_device->receivedBytes()).toHex(), QByteArray("0201011bff1b01000000ff1b"));
    QCOMPARE(waits.size(), 1);
    QCOMPARE(
        child<QStatusBar>("StatusBar1")->currentMessage(),
        QStringLiteral("Clock of %1 set to 2027-01-01 00:00:00 UTC").arg(m_device->portName()));
}

void TestHandlers::utcClockOnlyFromARightClock_data()
{
    QTest::addColumn<bool>("synchronised");
    QTest::addColumn<qint64>("estimatedErrorUs");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("asks"); // in the question; empty: no question
    QTest::newRow("synchronised") << true << qint64(500) << "Utc_Button" << false << "";
    QTest::newRow("unsynchronised, no")
        << false << qint64(16'000'000) << "Utc_Button" << false
        << "This PC's clock is not synchronised with a time server; the system estimates its "
           "error at 16 s.";
    QTest::newRow("unsynchronised, yes")
        << false << qint64(16'000'000) << "Utc_Button" << true << "not synchronised";
    QTest::newRow("synchronised, 250 ms off, no")
        << true << qint64(250'000) << "Utc_Button" << false << "may be off by 250 ms";
    // Pickers that follow the clock send this PC's time: the same question.
    QTest::newRow("unsynchronised, the date picker following, no")
        << false << qint64(16'000'000) << "Date_Button" << false << "not synchronised";
    QTest::newRow("unsynchronised, the time picker following, yes")
        << false << qint64(16'000'000) << "Time_Button" << true << "not synchronised";
    // A picker the operator set holds the operator's own value: never questioned.
    QTest::newRow("unsynchronised, the date picker set")
        << false << qint64(16'000'000) << "Date_Button set" << false << "";
    QTest::newRow("unsynchronised, the time picker set")
        << false << qint64(16'000'000) << "Time_Button set" << false << "";
}

void TestHandlers::utcClockOnlyFromARightClock()
{
    QFETCH(bool, synchronised);
    QFETCH(qint64, estimatedErrorUs);
    QFETCH(QString, button);
    QFETCH(bool, answer);
    QFETCH(QString, asks);
    m_window->setClockState([=] {
        PcClockState state;
        state.synchronised = synchronised;
        state.estimatedErrorUs = estimatedErrorUs;
        return state;
    });
    m_window->setClockSeam([](ClockSetter& setter) { setter.sleepUntil = [](auto) {}; });
    m_dialogs.answers = {answer};
    if (button.endsWith(u" set")) {
        button.chop(4);
        child<QDateTimeEdit>("Datum_DateTimePicker")->setDate(QDate(2026, 5, 24));
        child<QDateTimeEdit>("Uhrzeit_DateTimePicker")->setTime(QTime(13, 5, 9));
    }
    click(qPrintable(button));
    QCOMPARE(m_dialogs.questions.size(), asks.isEmpty() ? 0 : 1);
    if (!asks.isEmpty()) {
        const QString question = m_dialogs.questions[0].text;
        QVERIFY2(question.contains(asks), qPrintable(question));
        QVERIFY2(question.contains(m_device->portName()), qPrintable(question)); // the station
    }
    const std::size_t pair = button == "Utc_Button" ? 12 : 6;
    const std::size_t frames = asks.isEmpty() || answer ? pair : 0;
    if (frames > 0)
        QVERIFY(m_device->waitForReceived(frames, 10000));
    QTest::qWait(50);
    QCOMPARE(m_device->receivedBytes().size(), frames);
}

// The clock stands at 12:00:00.500 on 1 June 2026, so a complete pair carries 01 06 1a (26) and 0c
// 00 01, the next full second. A close asked for before the first byte must leave the device
// without any.
void TestHandlers::utcClockPairWaitsForAClose_data()
{
    QTest::addColumn<bool>("begun"); // the close comes after the date frame went out
    QTest::addColumn<QByteArray>("frames");
    QTest::newRow("while the time frame waits for its second")
        << true << QByteArray("0201061aff1b010c0001ff1b");
    QTest::newRow("before the first byte") << false << QByteArray();
}

void TestHandlers::utcClockPairWaitsForAClose()
{
    QFETCH(bool, begun);
    QFETCH(QByteArray, frames);
    // The close is asked for on the window's thread while the transfer runs; the transfer
    // waits for it where the test says.
    std::atomic_bool closeAsked{false};
    const auto waitForTheClose = [&closeAsked] {
        for (int i = 0; i < 5000 && !closeAsked.load(); ++i)
            QThread::msleep(1);
    };
    m_window->setClockSeam([&](ClockSetter& setter) {
        setter.now = [&, first = true]() mutable {
            if (!begun && first)
                waitForTheClose();
            first = false;
            return ClockSetter::Clock::time_point(std::chrono::milliseconds(
                QDateTime::fromString("2026-06-01T12:00:00.500Z", Qt::ISODateWithMs)
                    .toMSecsSinceEpoch()));
        };
        setter.sleepUntil = [&](ClockSetter::Clock::time_point) {
            if (begun)
                waitForTheClose();
        };
    });
    QTimer::singleShot(0, m_window.get(), [&] {
        QVERIFY(m_window->transferRunning());
        QVERIFY(!m_window->close()); // kept until the pair is done
        closeAsked = true;
    });
    click("Utc_Button");
    QVERIFY(closeAsked.load());
    if (!frames.isEmpty())
        QVERIFY(m_device->waitForReceived(std::size_t(frames.size() / 2), 10000));
    QTest::qWait(50);
    QCOMPARE(toBytes(m_device->receivedBytes()).toHex(), frames);
    // Then the window closes.
    QTRY_VERIFY(!m_window->isVisible());
}

// The last two columns give the byte that goes out after a yes. Values that do not fit are cut to
// their low byte: 300 is 0x12C and becomes 44, -5 becomes 0xFB. No chosen item is index -1 and
// goes out as 255, and "12abc" counts as its leading 12.
void TestHandlers::unusableFieldsAskBeforeSending_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed"); // "": the program puts it there (a read, a load)
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("says");
    QTest::addColumn<int>("byte"); // position in the set
    QTest::addColumn<int>("sent"); // the byte that goes out when the operator says yes
    QTest::newRow("output format typed") << "rs232_mode_ComboBox"
                                         << "Absolute"
                                         << ""
                                         << "RS232 Mode has no item of its list chosen" << 8 << 255;
    QTest::newRow("alarm level 0") << "Alarm_Edit"
                                   << ""
                                   << "0"
                                   << "Alarm at K holds 0, outside 1 to 9" << 4 << 0;
    QTest::newRow("output interval 300") << "data_interval_Edit"
                                         << ""
                                         << "300"
                                         << "Output interval [s] holds 300, outside 1 to 120; "
                                            "the NUV would get 44"
                                         << 18 << 44;
    QTest::newRow("K0 below zero") << "K0_Edit"
                                   << "-5"
                                   << ""
                                   << "K0 <= holds -5, outside 0 to 65535" << 21 << 0xFB;
    QTest::newRow("offset not a number") << "OffsetX_Edit"
                                         << "12abc"
                                         << ""
                                         << "X-sensor offset [nT] holds \"12abc\", which is no "
                                            "number; the NUV would get 12"
                                         << 14 << 12;
}

// Walks one field through its whole course: marked when the value arrives, asked about on sending,
// held back after a no, sent after a yes, and unmarked once the defaults are back.
void TestHandlers::unusableFieldsAskBeforeSending()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, says);
    QFETCH(int, byte);
    QFETCH(int, sent);
    QWidget* widget = child<QWidget>(qPrintable(field));
    if (!typed.isEmpty()) {
        // Keys must go to the line edit inside a combo box, not to the box itself, yet the mark
        // and the description are expected on the box.
        QWidget* input = qobject_cast<QComboBox*>(widget)
                             ? static_cast<QWidget*>(qobject_cast<QComboBox*>(widget)->lineEdit())
                             : widget;
        // Removes the default first; otherwise the keys would be added to the text already there.
        if (auto* edit = qobject_cast<QLineEdit*>(input))
            edit->clear();
        QTest::keyClicks(input, typed);
    } else {
        // Rows without typed text must name a SpinEdit, because the result of the cast is used
        // directly.
        qobject_cast<SpinEdit*>(widget)->setText(shown);
    }
    // Marked at once, for the eye and for a screen reader.
    QCOMPARE(m_window->formSource().problemFields(), QList<QWidget*>{widget});
    QVERIFY2(widget->accessibleDescription().startsWith(says),
             qPrintable(widget->accessibleDescription()));

    m_dialogs.answers = {false};
    click("Senden_Button");
    QCOMPARE(m_dialogs.questions.size(), 1);
    QVERIFY2(m_dialogs.questions[0].text.contains(says), qPrintable(m_dialogs.questions[0].text));
    // Bytes sent in spite of the no would need a moment to reach the simulator, so an immediate
    // check could miss them.
    QTest::qWait(50);
    QVERIFY(m_device->receivedBytes().empty());
    // After a no the operator is taken to the field in question. For a combo box the focus may sit
    // on its inner line edit, hence the second condition.
    QVERIFY(widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget()));

    m_dialogs.answers = {true};
    click("Senden_Button");
    QCOMPARE(m_dialogs.lastText(), Resource::WriteSuccessful);
    QCOMPARE(int(m_device->lastWritten()[std::size_t(byte)]), sent);

    // Put right, the mark goes and nothing is asked.
    click("Default_Button");
    QVERIFY(m_window->formSource().problemFields().isEmpty());
    // The warning had taken the place of the usual description, so it must give way to the status
    // tip again and not merely be emptied.
    QCOMPARE(widget->accessibleDescription(), widget->statusTip());
    click("Senden_Button");
    // Still two, the one answered with no and the one answered with yes: the third send asked
    // nothing.
    QCOMPARE(m_dialogs.questions.size(), 2);
}

void TestHandlers::saveAfterDefaultsWritesFactoryBytes()
{
    m_dialogs.fileAnswers << path("station.NUI");
    trigger("Menu_Speichern");
    QCOMPARE(m_dialogs.fileDialogs, QList{WindowDialogs::FileDialog::Save});
    // The expected bytes are written out, so this check does not lean on the program's own
    // conversion. For example, position 4 holds alarm level 4, position 18 holds the interval of
    // 10 s, and FF FE BF B0 from position 11 is the offset -82000.
    QCOMPARE(readFile(path("station.NUI")).toHex(' ').toUpper(),
             QByteArray("00 00 00 00 04 00 00 01 00 01 64 FF FE BF B0 00 00 00 0A 00 00 0A 00 0F "
                        "00 19 00 32 00 5A 00 98 00 E1 01 72 02 58 64 FF FE BF B0 00 00 64 FF FE "
                        "BF B0 00"));
    QVERIFY(m_dialogs.messages.isEmpty());
}

void TestHandlers::loadLongFileTakesFirst51Bytes()
{
    // 51 bytes of the set and 9 more make 60. The filler 0x77 does not occur in the set, so a
    // surplus byte that slipped in would be seen.
    const QByteArray content = toBytes(deviceSet()) + QByteArray(9, '\x77');
    QVERIFY(writeFile(path("long.NUI"), content));
    m_dialogs.fileAnswers << path("long.NUI");
    trigger("Parametersatzladen");
    QVERIFY(m_dialogs.messages.isEmpty());
    QCOMPARE(toBytes(m_window->parameterSet()), content.left(51));
    ParameterFields expected;
    ParameterSetToForm(deviceSet(), expected);
    QVERIFY(m_window->fields() == expected);
}

// A short file is reported but not thrown away: its 20 bytes replace positions 0 to 19, and
// positions 20 to 50 keep what the window held before.
void TestHandlers::loadShortFileReportsThenShows()
{
    const ParameterSet before = m_window->parameterSet();
    QVERIFY(writeFile(path("short.NUI"), toBytes(deviceSet()).left(20)));
    m_dialogs.fileAnswers << path("short.NUI");
    trigger("Parametersatzladen");

    // The message comes while the fields still show the old set; then the set is shown.
    QCOMPARE(m_dialogs.messages, QList<Message>({{"Error!", "Error while loading parameter set!",
                                                  true, false, "-82000"}}));
    ParameterSet expected = before;
    std::copy_n(deviceSet().begin(), 20, expected.begin());
    QCOMPARE(toBytes(m_window->parameterSet()), toBytes(expected));
    ParameterFields shown;
    ParameterSetToForm(expected, shown);
    QVERIFY(m_window->fields() == shown);
    // Checks the byte order with a fixed number: positions 11 to 14 hold 3B 3C 3D 3E, highest byte
    // first.
    QCOMPARE(offsetX(), QString::number(0x3B3C3D3E)); // positions 11-14 came from the file
}

// An output format outside the list must leave the box without a choice, not fall back on the
// first entry, which would show a format the file does not contain.
void TestHandlers::loadUnknownOutputFormatSelectsNothing()
{
    QByteArray content = toBytes(deviceSet());
    content[8] = 9;
    QVERIFY(writeFile(path("nine.NUI"), content));
    m_dialogs.fileAnswers << path("nine.NUI");
    trigger("Parametersatzladen");
    auto* mode = child<QComboBox>("rs232_mode_ComboBox");
    QCOMPARE(mode->currentIndex(), -1);
    QCOMPARE(mode->currentText(), QString());
}

// No file answers are queued, so both dialogs count as cancelled.
void TestHandlers::cancelledDialogsChangeNothing()
{
    // An edit that has not been collected yet. It shows that a cancelled save leaves it in the
    // field and does not carry it into the set.
    child<QLineEdit>("OffsetZ_Edit")->setText("555");
    const QByteArray before = toBytes(m_window->parameterSet());
    const ParameterFields fieldsBefore = m_window->fields();
    trigger("Menu_Speichern");
    trigger("Parametersatzladen");
    QCOMPARE(m_dialogs.fileDialogs,
             QList({WindowDialogs::FileDialog::Save, WindowDialogs::FileDialog::Open}));
    QCOMPARE(toBytes(m_window->parameterSet()), before); // not even collected
    QVERIFY(m_window->fields() == fieldsBefore);
    QVERIFY(m_dialogs.messages.isEmpty());
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

// Three ways for a save to fail: the name belongs to a folder, the space runs out while writing,
// or the name belongs to a pipe. In each case what stood there before must still be there.
void TestHandlers::failedSaveKeepsExistingFile_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<bool>("pipe");
    QTest::newRow("folder chosen as name") << false << false;
    QTest::newRow("disk full") << true << false;
    // After the replace prompt: a node that is not a file stays what it is.
    QTest::newRow("named pipe chosen as name") << false << true;
}

void TestHandlers::failedSaveKeepsExistingFile()
{
    QFETCH(bool, diskFull);
    QFETCH(bool, pipe);
    // Just one kind of target is prepared per row; when neither flag is set it is the folder.
    const QString target = diskFull ? path("old.NUI") : pipe ? path("pipe") : path("folder");
    const QByteArray old = toBytes(deviceSet());
    if (diskFull)
        QVERIFY(writeFile(target, old));
    else if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    else
        QVERIFY(QDir(m_dir->path()).mkpath("folder"));

    child<QLineEdit>("OffsetX_Edit")->setText("7");
    m_dialogs.fileAnswers << target;
    {
        // Set only in the disk full row. 20 is less than the 51 bytes of a set, so the write
        // cannot be completed. The limit ends with the block, before the results are read and
        // checked.
        std::optional<FileSizeLimit> diskFullLimit;
        if (diskFull)
            diskFullLimit.emplace(20);
        trigger("Menu_Speichern");
    }
    QCOMPARE(m_dialogs.messages,
             QList<Message>({{"Error!", "Error while saving parameter set!", true, false, "7"}}));
    // The old file must be intact byte for byte, which rules out emptying it before the new
    // content is complete. The pipe must still be a pipe, not a file put in its place.
    if (diskFull)
        QCOMPARE(readFile(target), old);
    else if (pipe)
        QVERIFY(isPipe(target));
    else
        QVERIFY(QFileInfo(target).isDir());
    // The fields were collected all the same.
    QCOMPARE(m_window->parameterSet()[14], 7);
}

// Some bytes of a set have no field in the form. Collecting the fields must therefore write into
// the loaded set instead of building a new one, or those bytes would be lost between load and
// save.
void TestHandlers::reservedBytesOfLoadedFileComeBackInSave()
{
    const QByteArray content = toBytes(deviceSet());
    QVERIFY(writeFile(path("in.NUI"), content));
    // The answers are used in order: the load takes the first name, the save the second.
    m_dialogs.fileAnswers << path("in.NUI") << path("out.NUI");
    trigger("Parametersatzladen");
    trigger("Menu_Speichern");
    QCOMPARE(readFile(path("out.NUI")), content);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestHandlers)
#include "tst_handlers.moc"
