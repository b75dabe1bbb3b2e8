#include "ComPort.h"
#include "DeviceTransfers.h"
#include "EComPort.h"
#include "FormBinding.h"
#include "NuvLink.h"
#include "OperationUi.h"
#include "SimulatedNuv.h"
#include "SleepPacer.h"
#include "TestBytes.h"
#include "TransferStopped.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Stands in for the window: keeps real fields, and a log of what the operator would have
// seen, each entry with the link's state at that moment.
class RecordingUi : public OperationUi
{
public:
    // Keeps references to the port and the set, so both must outlive this object.
    explicit RecordingUi(ComPort& port, ParameterSet& set) : m_port(port), m_set(set)
    {
        SetDefaultFields(fields);
    }

    // Counts depth instead of keeping a flag, so a cursor set twice and restored once shows up as
    // a depth other than 0 in cleanup().
    void setBusyCursor(bool busy) override
    {
        busyDepth += busy ? 1 : -1;
        log(busy ? "busy" : "normal");
    }
    // Gauge steps stay out of the event log; they have a list of their own, so the order of events
    // can be compared without them.
    void setGauge(int value) override
    {
        gauge.push_back(value);
        gaugeNow = value;
    }
    // Notes whether the cursor is still busy, since a successful read restores it before the
    // message and a successful write after it.
    void showMessage(TransferMessage message) override
    {
        messages.push_back(message);
        log(QStringLiteral("message%1").arg(busyDepth > 0 ? " (busy)" : ""));
    }
    void parameterSetToForm() override
    {
        ParameterSetToForm(m_set, fields);
        log("toForm");
    }
    void formToParameterSet() override
    {
        FormToParameterSet(fields, m_set);
        log("fromForm");
    }
    // Answers "stop" from the stopFrom-th question on (1: the first); 0: never.
    bool stopRequested() override { return stopFrom > 0 && ++questions >= stopFrom; }

    // The link's state is taken at the moment of the call, which is how the tests prove whether a
    // message came before or after the close.
    void log(const QString& what)
    {
        events << what + (m_port.connected() ? " [open]" : " [closed]");
    }

    ParameterFields fields;
    QStringList events;
    QList<int> gauge;
    int gaugeNow = 0;
    int busyDepth = 0;
    QList<TransferMessage> messages;
    int stopFrom = 0;
    // Advances only while stopFrom is above 0, because the test of stopFrom comes first and cuts
    // the expression short.
    int questions = 0;

private:
    ComPort& m_port;
    ParameterSet& m_set;
};

// Records the pauses instead of waiting them out, so most tests run in well under a second.
class RecordingPacer : public Pacer
{
public:
    void pause(int ms) override { pauses.push_back(ms); }
    QList<int> pauses;
};

// The same seed gives the same bytes in each run, so a failure can be repeated.
ParameterSet patternedSet(quint32 seed)
{
    QRandomGenerator rng(seed);
    ParameterSet set;
    for (auto& b : set)
        b = static_cast<std::uint8_t>(rng.bounded(256));
    // These four bytes are set after the random fill, so they are the same whatever the seed.
    set[8] = 2;
    set[5] = 1;
    set[7] = 0;
    set[9] = 1;
    return set;
}

// Both ends are included: range(0, 50) has 51 entries. It is empty when from is above to.
QList<int> range(int from, int to)
{
    QList<int> r;
    for (int i = from; i <= to; ++i)
        r << i;
    return r;
}

QList<int> repeated(int value, int count)
{
    // Round brackets matter: with braces this would be a list of the two numbers count and value.
    return QList<int>(count, value);
}

std::vector<std::uint8_t> bytes(std::initializer_list<int> list)
{
    std::vector<std::uint8_t> v;
    for (int b : list)
        v.push_back(static_cast<std::uint8_t>(b));
    return v;
}

} // namespace

class TestTransfers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void setDateSendsItsFrame_data();
    void setDateSendsItsFrame();
    void setTimeSendsItsFrame();

    void readOfAgreeingDeviceUpdatesFields_data();
    void readOfAgreeingDeviceUpdatesFields();
    void readFromSilentDevice();
    void readOfShortAnswer();
    void readWithDifferingSecondCopy();

    void writeEchoedUnchanged();
    void writeWithDifferingEcho();
    void writeWithoutEcho();
    void reservedBytesFromDeviceReturnInNextWrite();

    void absentPortEndsEveryOperation_data();
    void absentPortEndsEveryOperation();
    void hangUpDuringWrite();
    void stopBeforeTheFirstByteSendsNothing_data();
    void stopBeforeTheFirstByteSendsNothing();

    void writeAtRealPace();

private:
    // Members are destroyed in reverse order, so the transfers go before the window, port and
    // device they work with. Keep the order when adding a member.
    std::unique_ptr<SimulatedNuv> m_device;
    std::unique_ptr<ComPort> m_port;
    // The window and the transfers hold references to this object, so init() assigns a fresh value
    // to it.
    ParameterSet m_set{};
    std::unique_ptr<RecordingUi> m_ui;
    RecordingPacer m_pacer;
    std::unique_ptr<DeviceTransfers> m_transfers;
};

void TestTransfers::init()
{
    m_device = std::make_unique<SimulatedNuv>();
    m_port = std::make_unique<ComPort>();
    SetUpNuvLink(*m_port);
    m_port->setPort(m_device->portName());
    m_set = ParameterSet{};
    m_ui = std::make_unique<RecordingUi>(*m_port, m_set);
    m_ui->formToParameterSet(); // the window's state after its first activation
    // Collecting the form has just logged an event, which would otherwise lead the list in each
    // test.
    m_ui->events.clear();
    // The pacer is not rebuilt in init(), so pauses from the test before would still be in it.
    m_pacer.pauses.clear();
    m_transfers = std::make_unique<DeviceTransfers>(*m_port, m_set, *m_ui, m_pacer);
}

// Runs after each test, failures included. The objects are released from the user down to the
// used: the transfers first, the device last.
void TestTransfers::cleanup()
{
    QVERIFY(!m_port->connected());
    QCOMPARE(m_ui->busyDepth, 0);
    m_transfers.reset();
    m_ui.reset();
    m_port.reset();
    m_device.reset();
}

void TestTransfers::setDateSendsItsFrame_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QByteArray>("frame");
    // The frame is 02, day, month, year counted from 2000, then FF 1B: day 24 is 18 in hex, month
    // 5 is 05 and 2002 is 02.
    QTest::newRow("24 May 2002") << QDate(2002, 5, 24) << QByteArray::fromHex("02180502FF1B");
    QTest::newRow("year 2000") << QDate(2000, 12, 31) << QByteArray::fromHex("021F0C00FF1B");
    // 1999 lies one below 2000, and -1 as a byte is FF.
    QTest::newRow("year 1999") << QDate(1999, 1, 1) << QByteArray::fromHex("020101FFFF1B");
    QTest::newRow("year 2010") << QDate(2010, 2, 28) << QByteArray::fromHex("021C020AFF1B");
    // 2256 - 2000 = 256, which no longer fits in a byte and comes out as 00.
    QTest::newRow("year 2256 wraps") << QDate(2256, 7, 4) << QByteArray::fromHex("02040700FF1B");
}

void TestTransfers::setDateSendsItsFrame()
{
    QFETCH(QDate, date);
    QFETCH(QByteArray, frame);
    m_transfers->setDate(date);
    // The bytes arrive on the device's side in their own time, so the test waits for all six
    // before it compares.
    QVERIFY(m_device->waitForReceived(6, 2000));
    const auto received = m_device->receivedBytes();
    QCOMPARE(toBytes(received), frame);
    QVERIFY(m_ui->events.isEmpty());
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(m_pacer.pauses.isEmpty());
}

void TestTransfers::setTimeSendsItsFrame()
{
    m_transfers->setTime(QTime(13, 5, 9));
    QVERIFY(m_device->waitForReceived(6, 2000));
    // Same layout as the date, with 01 in front and then hour, minute, second: 13 is 0D in hex.
    QCOMPARE(m_device->receivedBytes(), bytes({0x01, 0x0D, 0x05, 0x09, 0xFF, 0x1B}));
    QVERIFY(m_ui->events.isEmpty());
    QVERIFY(m_ui->gauge.isEmpty());
}

void TestTransfers::readOfAgreeingDeviceUpdatesFields_data()
{
    QTest::addColumn<bool>("burst");
    QTest::newRow("paced") << false;
    QTest::newRow("one burst") << true;
}

void TestTransfers::readOfAgreeingDeviceUpdatesFields()
{
    QFETCH(bool, burst);
    const ParameterSet deviceSet = patternedSet(1);
    m_device->setParameterSet(deviceSet);
    if (burst)
        m_device->setFault(SimulatedNuv::Fault::Burst);

    m_transfers->readParameters();

    QCOMPARE(m_device->receivedBytes(), bytes({0x03, 0xFF, 0x1B}));
    QVERIFY(m_set == deviceSet);
    ParameterFields expected;
    ParameterSetToForm(deviceSet, expected);
    QVERIFY(m_ui->fields == expected);
    QCOMPARE(m_ui->messages, QList{TransferMessage::ReadSuccessful});
    // Cursor back before the message, the link closed only after it.
    QCOMPARE(m_ui->events,
             QStringList({"busy [closed]", "normal [open]", "toForm [open]", "message [open]"}));
    // The set comes twice, 51 bytes each time. The first copy moves the gauge from 0 to 50, the
    // second from 50 to 100, so 50 appears twice before the return to 0.
    QCOMPARE(m_ui->gauge, range(0, 50) + range(50, 100) + QList{0});
    // One pause of 20 ms for each byte of both copies: 2 * 51 = 102.
    QCOMPARE(m_pacer.pauses, repeated(20, 102));
}

void TestTransfers::readFromSilentDevice()
{
    m_device->setFault(SimulatedNuv::Fault::Silent);
    const ParameterSet before = m_set;
    const ParameterFields fieldsBefore = m_ui->fields;
    QElapsedTimer clock;
    clock.start();

    m_transfers->readParameters();

    QVERIFY2(clock.elapsed() >= 990, "silence is only judged after the read time-out");
    QCOMPARE(m_ui->messages, QList{TransferMessage::NoResponse});
    // The gauge is not even reset, since no byte arrived to move it.
    QVERIFY(m_ui->gauge.isEmpty());
    QVERIFY(m_set == before);
    QVERIFY(m_ui->fields == fieldsBefore);
    // With no answer the link is closed before the cursor returns and the message shows, unlike in
    // a successful read.
    QCOMPARE(m_ui->events, QStringList({"busy [closed]", "normal [closed]", "message [closed]"}));
}

void TestTransfers::readOfShortAnswer()
{
    const ParameterSet deviceSet = patternedSet(2);
    m_device->setParameterSet(deviceSet);
    // 70 bytes are the whole first copy of 51 and 19 bytes of the second.
    m_device->setFault(SimulatedNuv::Fault::AnswerOnlyN, 70);
    const ParameterFields fieldsBefore = m_ui->fields;

    m_transfers->readParameters();

    QCOMPARE(m_ui->messages, QList{TransferMessage::NoResponse});
    QCOMPARE(m_ui->gaugeNow, 0);
    // The 19 bytes of the second copy took the gauge from 50 to 68; then it goes back to 0.
    QCOMPARE(m_ui->gauge.mid(m_ui->gauge.size() - 2), QList({50 + 18, 0}));
    QVERIFY(m_set == deviceSet); // the first copy came whole
    QVERIFY(m_ui->fields == fieldsBefore);
    QCOMPARE(m_ui->events, QStringList({"busy [closed]", "normal [closed]", "message [closed]"}));
}

void TestTransfers::readWithDifferingSecondCopy()
{
    const ParameterSet deviceSet = patternedSet(3);
    m_device->setParameterSet(deviceSet);
    m_device->setFault(SimulatedNuv::Fault::SecondCopyDiffers, 50);
    const ParameterFields fieldsBefore = m_ui->fields;

    m_transfers->readParameters();

    QCOMPARE(m_ui->messages, QList{TransferMessage::ReadFailed});
    // The first copy stays in the set although the read failed; the fields alone are guarded
    // against an unconfirmed answer.
    QVERIFY(m_set == deviceSet);
    QVERIFY(m_ui->fields == fieldsBefore);
    QCOMPARE(m_ui->gaugeNow, 0);
    // The device did answer in full, so the message comes while the link is still open, unlike
    // after a short answer.
    QCOMPARE(m_ui->events, QStringList({"busy [closed]", "normal [open]", "message [open]"}));
}

void TestTransfers::writeEchoedUnchanged()
{
    // Changed after init() collected the form, so the new text reaches the device only if the
    // write collects the form again.
    m_ui->fields[u"OffsetY_Edit"].text = "12345";
    ParameterSet expected = m_set;
    // Starts from the current set, so bytes that no field covers keep their values in the
    // expectation.
    FormToParameterSet(m_ui->fields, expected);

    m_transfers->writeParameters();

    QCOMPARE(m_ui->messages, QList{TransferMessage::WriteSuccessful});
    QCOMPARE(m_device->writesCompleted(), 1);
    QVERIFY(m_device->lastWritten() == expected);
    QVERIFY(m_set == expected);
    std::vector<std::uint8_t> frame = bytes({0x04, 0xFF, 0x1B});
    frame.insert(frame.end(), expected.begin(), expected.end());
    QCOMPARE(m_device->receivedBytes(), frame);
    // Collected before the link opens; message while busy and open; then close, then cursor.
    QCOMPARE(m_ui->events, QStringList({"busy [closed]", "fromForm [closed]",
                                        "message (busy) [open]", "normal [closed]"}));
    // The gauge starts with a reset to 0, climbs to 50 while the 51 bytes go out and to 100 while
    // they come back, then returns to 0.
    QCOMPARE(m_ui->gauge, QList{0} + range(0, 50) + range(50, 100) + QList{0});
    // In order: one pause of 200 ms, 51 of 200 ms for the bytes sent and 51 of 20 ms for the echo,
    // 103 in all.
    QCOMPARE(m_pacer.pauses, QList{200} + repeated(200, 51) + repeated(20, 51));
}

void TestTransfers::writeWithDifferingEcho()
{
    m_device->setFault(SimulatedNuv::Fault::EchoDiffers, 0);
    m_transfers->writeParameters();
    QCOMPARE(m_ui->messages, QList{TransferMessage::WriteFailed});
    QCOMPARE(m_ui->gaugeNow, 0);
}

void TestTransfers::writeWithoutEcho()
{
    // 30 of the 51 echoed bytes come back. A short echo counts as no response, not as a failed
    // write, because there is no full copy to compare.
    m_device->setFault(SimulatedNuv::Fault::AnswerOnlyN, 30);
    m_transfers->writeParameters();
    QCOMPARE(m_ui->messages, QList{TransferMessage::NoResponse});
    QCOMPARE(m_ui->gaugeNow, 0);
    QCOMPARE(m_ui->events, QStringList({"busy [closed]", "fromForm [closed]", "normal [closed]",
                                        "message [closed]"}));
}

void TestTransfers::reservedBytesFromDeviceReturnInNextWrite()
{
    const ParameterSet deviceSet = patternedSet(4);
    m_device->setParameterSet(deviceSet);
    m_transfers->readParameters();
    QCOMPARE(m_ui->messages, QList{TransferMessage::ReadSuccessful});

    // The write collects the form into the set first. Whatever the fields do not cover must
    // survive that step, or the device would lose those bytes.
    m_transfers->writeParameters();
    QCOMPARE(m_ui->messages.last(), TransferMessage::WriteSuccessful);
    QVERIFY(m_device->lastWritten() == deviceSet);
}

void TestTransfers::absentPortEndsEveryOperation_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("set time") << 0;
    QTest::newRow("set date") << 1;
    QTest::newRow("read") << 2;
    QTest::newRow("write") << 3;
}

void TestTransfers::absentPortEndsEveryOperation()
{
    QFETCH(int, operation);
    m_port->setPort(QDir::tempPath() + "/no-such-port-for-nuv");
    const ParameterSet before = m_set;
    try {
        switch (operation) {
        case 0:
            m_transfers->setTime(QTime(1, 2, 3));
            break;
        case 1:
            m_transfers->setDate(QDate(2020, 1, 2));
            break;
        case 2:
            m_transfers->readParameters();
            break;
        default:
            m_transfers->writeParameters();
            break;
        }
        QFAIL("the open failure must reach the caller");
    } catch (const EComPort& e) {
        QVERIFY2(e.text().startsWith("Unable to open com port ("), qPrintable(e.text()));
    }
    QVERIFY(!m_port->connected());
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(m_ui->gauge.isEmpty());
    // Holds for the write too, although it collects the form before opening: the fields have not
    // changed since init() collected them.
    QVERIFY(m_set == before);
}

void TestTransfers::hangUpDuringWrite()
{
    // 10 is more than the three command bytes, so the line drops after part of the set has gone
    // out.
    m_device->setFault(SimulatedNuv::Fault::HangUpAfterN, 10);
    try {
        m_transfers->writeParameters();
        QFAIL("the write went through");
    } catch (const EComPort& e) {
        // The device took some of the set: the operator learns it.
        QCOMPARE(e.remedy(), DeviceTransfers::partialSetText());
    }
    QVERIFY(!m_port->connected());
    // The busy cursor must be undone on the way out of an exception too.
    QCOMPARE(m_ui->busyDepth, 0);
    QVERIFY(m_ui->messages.isEmpty());

    // The same link works again with a device that is there.
    m_device = std::make_unique<SimulatedNuv>();
    // The new device has a port name of its own; the port object is kept to show that it can be
    // opened again after the hang-up.
    m_port->setPort(m_device->portName());
    m_transfers->writeParameters();
    QCOMPARE(m_ui->messages, QList{TransferMessage::WriteSuccessful});
}

void TestTransfers::stopBeforeTheFirstByteSendsNothing_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("stopFrom");
    // The order must match the numbers in the switch of the test, where 3 falls to the default
    // branch.
    const char* names[] = {"set time", "set date", "read", "write"};
    for (int operation = 0; operation < 4; ++operation) {
        QTest::addRow("%s, stop asked for before the open", names[operation]) << operation << 1;
        // With 2 the first question is answered no and the second yes, so the stop arrives after
        // the operation has passed its first check.
        QTest::addRow("%s, stop while the link opened", names[operation]) << operation << 2;
    }
}

void TestTransfers::stopBeforeTheFirstByteSendsNothing()
{
    // Ctrl+C or a stop of the window that comes before the command has begun: nothing goes
    // out, and the result says so (never "partial set").
    QFETCH(int, operation);
    QFETCH(int, stopFrom);
    m_ui->stopFrom = stopFrom;
    const ParameterSet before = m_set;
    try {
        switch (operation) {
        case 0:
            m_transfers->setTime(QTime(1, 2, 3));
            break;
        case 1:
            m_transfers->setDate(QDate(2020, 1, 2));
            break;
        case 2:
            m_transfers->readParameters();
            break;
        default:
            m_transfers->writeParameters();
            break;
        }
        QFAIL("not stopped");
    } catch (const TransferStopped& e) {
        QVERIFY(e.nothingSent());
    }
    QVERIFY(!m_port->connected());
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(m_set == before);
    // Gives a stray byte time to arrive; without the wait the comparison could pass before the
    // device had seen it.
    QTest::qWait(50);
    QCOMPARE(m_device->receivedBytes(), std::vector<std::uint8_t>{});
}

void TestTransfers::writeAtRealPace()
{
    // End to end with the real pauses: the device must see every data byte at least the
    // protocol's 200 ms after the one before, and the whole write cannot beat its minimum.
    SleepPacer realPace;
    // Shares the port, set and window of init() and differs from m_transfers in the pacer alone.
    DeviceTransfers transfers(*m_port, m_set, *m_ui, realPace);
    QElapsedTimer clock;
    clock.start();
    transfers.writeParameters();
    const qint64 elapsed = clock.elapsed();

    QCOMPARE(m_ui->messages, QList{TransferMessage::WriteSuccessful});
    // The recorded pauses added up: 200 + 10200 + 1020 = 11420 ms.
    QVERIFY2(elapsed >= 200 + 51 * 200 + 51 * 20, qPrintable(QString::number(elapsed)));
    // The device's clock: the data bytes must come no faster than the pauses allow. A late
    // wake-up of the simulator may shift one arrival, so the bound on each gap is loose; the
    // whole run of 51 bytes is held to the full 50 pauses.
    const auto received = m_device->received();
    QCOMPARE(received.size(), std::size_t(3 + 51));
    // Index 3 is the first data byte, after the three command bytes. 51 bytes have 50 gaps, so the
    // bound is 10000 ms less 100 of slack, 9900.
    QVERIFY(received.back().elapsedMs - received[3].elapsedMs >= 50 * 200 - 100);
    for (std::size_t i = 4; i < received.size(); ++i)
        QVERIFY2(received[i].elapsedMs - received[i - 1].elapsedMs >= 50,
                 qPrintable(QString::number(i)));
}

// Needs no window system: the fields and the gauge are plain data in RecordingUi. The include
// below brings in the code moc makes for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestTransfers)
#include "tst_transfers.moc"
