#include "ComComboBox.h"
#include "ComPort.h"
#include "NetworkPortDialog.h"
#include "RecordingDialogs.h"
#include "SerialPortList.h"
#include "WidgetLookup.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Ports that come and go at the test's word.
class FakePortList : public SerialPortList
{
public:
    QList<SerialPortEntry> entries;
    QList<SerialPortEntry> ports() const override { return sorted(entries); }
};

// "fakeS0 usb:fakeUSB0": a name per port, "usb:" marking a USB adapter.
QList<SerialPortEntry> entriesOf(const QString& spec)
{
    QList<SerialPortEntry> entries;
    for (const QString& name : spec.split(u' ', Qt::SkipEmptyParts)) {
        SerialPortEntry entry;
        entry.usbAdapter = name.startsWith(QLatin1String("usb:"));
        entry.name = entry.usbAdapter ? name.mid(4) : name;
        entries.append(entry);
    }
    return entries;
}

SerialPortEntry adapter(const QString& name)
{
    SerialPortEntry entry;
    entry.name = name;
    entry.description = QStringLiteral("USB-Serial Controller");
    entry.manufacturer = QStringLiteral("Prolific Technology Inc.");
    entry.serialNumber = QStringLiteral("A1B2C3");
    entry.usbAdapter = true;
    return entry;
}

// The ports on offer, without the entry that asks for a network port.
QStringList shownNames(const QComboBox& box)
{
    QStringList names;
    for (int i = 0; i < box.count(); ++i) {
        if (box.itemData(i, ComComboBox::KindRole).toInt() != ComComboBox::AskForNetworkPort)
            names.append(box.itemText(i));
    }
    return names;
}

} // namespace

class TestComComboBox : public QObject
{
    Q_OBJECT

private slots:
    void startSelection_data();
    void startSelection();
    void choiceAppliesAtOnce();
    void listFollowsThePortsBetweenOpenings();
    void openListShowsDetailsClosedShowsName();
    void systemListNeverRenamesWithoutChoice();
    void networkEntryAsksAndKeepsThePort();
    void typingNeverOpensTheNetworkQuestion();
    void networkStationListedOnceHoweverChosen();
    void networkPortDialogValidates_data();
    void networkPortDialogValidates();
};

void TestComComboBox::startSelection_data()
{
    QTest::addColumn<QString>("ports");
    QTest::addColumn<QString>("linkPort");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("portAfter");

    // The link's own port wins whatever else is present.
    QTest::newRow("link's port present") << "COM1 COM10 COM2"
                                         << "COM2" << 2 << "COM2";
    QTest::newRow("ignoring case, spelling kept") << "COM1 COM10 COM2"
                                                  << "com10" << 1 << "com10";
    QTest::newRow("link's port beside an adapter") << "fakeS0 fakeS1 usb:fakeUSB0"
                                                   << "fakeS1" << 1 << "fakeS1";
    // Otherwise only a clear choice is preselected, and becomes the link's port.
    QTest::newRow("no ports") << ""
                              << "COM1" << -1 << "COM1";
    QTest::newRow("exactly one port") << "fakeS0"
                                      << "COM1" << 0 << "fakeS0";
    QTest::newRow("exactly one adapter") << "fakeS0 fakeS1 usb:fakeUSB0"
                                         << "COM1" << 2 << "fakeUSB0";
    QTest::newRow("exactly one ACM port") << "usb:fakeACM0 fakeS0"
                                          << "COM1" << 0 << "fakeACM0";
    QTest::newRow("two adapters") << "fakeS0 usb:fakeUSB0 usb:fakeUSB1"
                                  << "COM1" << -1 << "COM1";
    QTest::newRow("built-in ports only") << "fakeS0 fakeS1"
                                         << "COM1" << -1 << "COM1";
}

void TestComComboBox::startSelection()
{
    QFETCH(QString, ports);
    QFETCH(QString, linkPort);
    QFETCH(int, selected);
    QFETCH(QString, portAfter);

    FakePortList list;
    list.entries = entriesOf(ports);
    ComPort link;
    link.setPort(linkPort);
    ComComboBox box(link);
    box.setPortList(list);
    box.fill();

    QStringList expectedNames;
    for (const SerialPortEntry& entry : SerialPortList::sorted(list.entries))
        expectedNames.append(entry.name);
    QCOMPARE(shownNames(box), expectedNames);
    QCOMPARE(box.currentIndex(), selected);
    QCOMPARE(link.port(), portAfter);
    QVERIFY(!box.isEditable());
    QVERIFY(!link.connected());
}

void TestComComboBox::choiceAppliesAtOnce()
{
    FakePortList list;
    list.entries = entriesOf(QStringLiteral("ttyVIRT0 ttyVIRT1"));
    ComPort link;
    ComComboBox box(link);
    box.setPortList(list);
    box.fill();
    QCOMPARE(box.currentIndex(), -1);

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(link.port(), QStringLiteral("ttyVIRT0"));
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(link.port(), QStringLiteral("ttyVIRT1"));
    QVERIFY(!link.connected()); // choosing opens nothing
}

void TestComComboBox::listFollowsThePortsBetweenOpenings()
{
    FakePortList list;
    list.entries = entriesOf(QStringLiteral("fakeS1 fakeS0"));
    ComPort link;
    ComComboBox box(link);
    box.setPortList(list);
    box.fill();
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.currentIndex(), -1);

    // An adapter plugged in while the program runs shows up at the next opening, in order.
    list.entries.append(adapter(QStringLiteral("fakeUSB0")));
    list.entries.append(adapter(QStringLiteral("fakeACM0")));
    box.showPopup();
    QCOMPARE(shownNames(box), QStringList({"fakeACM0", "fakeS0", "fakeS1", "fakeUSB0"}));
    QCOMPARE(box.currentIndex(), -1); // showing the list chooses nothing
    QCOMPARE(link.port(), QStringLiteral("COM1"));

    // The user picks the adapter in the open list.
    QAbstractItemView* view = box.view();
    view->setCurrentIndex(box.model()->index(3, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(link.port(), QStringLiteral("fakeUSB0"));
    QCOMPARE(box.currentIndex(), 3);

    // Another port coming and going does not move the choice.
    list.entries.append(entriesOf(QStringLiteral("fakeS2")));
    box.showPopup();
    box.hidePopup();
    QCOMPARE(box.currentText(), QStringLiteral("fakeUSB0"));
    QCOMPARE(box.currentIndex(), 4); // fakeS2 sorts before it

    // Unplugged: gone from the list, nothing selected, the name kept for when it is back.
    list.entries.removeIf([](const SerialPortEntry& e) { return e.name == "fakeUSB0"; });
    box.showPopup();
    box.hidePopup();
    QCOMPARE(shownNames(box), QStringList({"fakeACM0", "fakeS0", "fakeS1", "fakeS2"}));
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(link.port(), QStringLiteral("fakeUSB0"));

    // Plugged in again: chosen again.
    list.entries.append(adapter(QStringLiteral("fakeUSB0")));
    box.showPopup();
    box.hidePopup();
    QCOMPARE(box.currentText(), QStringLiteral("fakeUSB0"));
    QVERIFY(!link.connected());
}

void TestComComboBox::openListShowsDetailsClosedShowsName()
{
    FakePortList list;
    list.entries = entriesOf(QStringLiteral("fakeS0"));
    list.entries.append(adapter(QStringLiteral("fakeUSB0")));
    ComPort link;
    link.setPort(QStringLiteral("fakeUSB0"));
    ComComboBox box(link);
    box.setPortList(list);
    box.fill();
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    QCOMPARE(box.currentText(), QStringLiteral("fakeUSB0")); // the closed selector: name only
    box.showPopup();
    QAbstractItemView* view = box.view();
    QVERIFY(view->isVisible());

    // The adapter's entry is laid out for its name and everything the system said about it;
    // the built-in port, about which it said nothing, for its name alone.
    const QFontMetrics metrics(view->font());
    const QString details =
        QStringLiteral("USB-Serial Controller, Prolific Technology Inc., A1B2C3");
    const int adapterWidth = view->sizeHintForIndex(box.model()->index(1, 0)).width();
    const int builtInWidth = view->sizeHintForIndex(box.model()->index(0, 0)).width();
    QVERIFY2(adapterWidth >= metrics.horizontalAdvance(QStringLiteral("fakeUSB0") + details),
             qPrintable(QString::number(adapterWidth)));
    QVERIFY(builtInWidth < metrics.horizontalAdvance(details));
    // ... and the open list is wide enough to show it whole.
    QVERIFY2(
        view->viewport()->width() >= adapterWidth,
        qPrintable(QStringLiteral("%1 < %2").arg(view->viewport()->width()).arg(adapterWidth)));
    box.hidePopup();
}

void TestComComboBox::systemListNeverRenamesWithoutChoice()
{
    // The machine's real list: whatever it holds, reading it opens nothing, and opening the
    // list keeps the start-up selection rule.
    ComPort link;
    ComComboBox box(link);
    box.fill();
    const QString port = link.port();
    const int selected = box.currentIndex();
    QStringList names;
    for (const SerialPortEntry& entry : SerialPortList().ports())
        names.append(entry.name);
    QCOMPARE(shownNames(box), names);
    box.refresh();
    QCOMPARE(box.currentIndex(), selected);
    QCOMPARE(link.port(), port);
    QVERIFY(!link.connected());
}

QTEST_MAIN(TestComComboBox)
#include "tst_comcombobox.moc"

void TestComComboBox::networkEntryAsksAndKeepsThePort()
{
    FakePortList list;
    list.entries = entriesOf(QStringLiteral("ttyVIRT0"));
    ComPort link;
    link.setPort(QStringLiteral("ttyVIRT0"));
    ComComboBox box(link);
    box.setPortList(list);
    RecordingDialogs dialogs; // records the port each question started from
    QString answer = QStringLiteral("rfc2217://station.lan:4001");
    dialogs.networkPortAnswers = {answer};
    box.setDialogs(&dialogs);
    box.fill();
    // The entry that asks is the last one and names no port.
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.itemText(1), QStringLiteral("Network port…"));
    QCOMPARE(box.itemData(1, ComComboBox::KindRole).toInt(), int(ComComboBox::AskForNetworkPort));

    emit box.activated(1);
    QTRY_COMPARE(link.port(), answer);
    QCOMPARE(dialogs.networkPortQuestions, QStringList{QString()});
    QCOMPARE(shownNames(box), QStringList({"ttyVIRT0", answer}));
    QCOMPARE(box.currentText(), answer); // the closed selector shows it by its name
    QCOMPARE(box.itemText(box.count() - 1), QStringLiteral("Network port…"));

    // Kept for the run: through a refresh, and after choosing a local port.
    box.refresh();
    QCOMPARE(box.currentText(), answer);
    emit box.activated(0);
    QCOMPARE(link.port(), QStringLiteral("ttyVIRT0"));
    box.refresh();
    QCOMPARE(shownNames(box), QStringList({"ttyVIRT0", answer}));

    // Cancelled: nothing changes, and the selection returns to the link's port.
    emit box.activated(box.count() - 1);
    QTRY_COMPARE(dialogs.networkPortQuestions.size(), 2);
    QCOMPARE(dialogs.networkPortQuestions.last(), QStringLiteral("rfc2217://station.lan:4001"));
    QTRY_COMPARE(box.currentIndex(), 0);
    QCOMPARE(link.port(), QStringLiteral("ttyVIRT0"));

    // A second network port joins the first.
    answer = QStringLiteral("socket://[fd00::7]:2001");
    dialogs.networkPortAnswers = {answer};
    emit box.activated(box.count() - 1);
    QTRY_COMPARE(link.port(), answer);
    QCOMPARE(shownNames(box),
             QStringList({"ttyVIRT0", "rfc2217://station.lan:4001", "socket://[fd00::7]:2001"}));
    QVERIFY(!link.connected());

    // A network port named before the list is built (a setting) shows up as well.
    ComPort named;
    named.setPort(QStringLiteral("socket://10.0.0.9:4001"));
    ComComboBox other(named);
    other.setPortList(list);
    other.fill();
    QCOMPARE(shownNames(other), QStringList({"ttyVIRT0", "socket://10.0.0.9:4001"}));
    QCOMPARE(other.currentText(), QStringLiteral("socket://10.0.0.9:4001"));
}

void TestComComboBox::typingNeverOpensTheNetworkQuestion()
{
    FakePortList list;
    list.entries = entriesOf(QStringLiteral("ttyVIRT0 ttyVIRT1"));
    ComPort link;
    link.setPort(QStringLiteral("ttyVIRT0"));
    QWidget window;
    auto* box = new ComComboBox(link, &window);
    auto* next = new QLineEdit(&window);
    next->move(0, 40);
    box->setPortList(list);
    RecordingDialogs dialogs;
    dialogs.networkPortAnswers = {QStringLiteral("socket://10.0.0.9:4001")};
    box->setDialogs(&dialogs);
    box->fill();
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(box->hasFocus());

    // "n" finds the network entry in the closed selector: shown, nothing asked, the port kept.
    QTest::keyClick(box, Qt::Key_N);
    QCOMPARE(box->itemData(box->currentIndex(), ComComboBox::KindRole).toInt(),
             int(ComComboBox::AskForNetworkPort));
    QTest::qWait(20);
    QVERIFY(dialogs.networkPortQuestions.isEmpty());
    QVERIFY(!box->view()->isVisible());
    QCOMPARE(link.port(), QStringLiteral("ttyVIRT0"));
    // Arrows and the wheel move on without asking either.
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(link.port(), QStringLiteral("ttyVIRT1"));
    QTest::keyClick(box, Qt::Key_Down);
    QTest::qWait(20);
    QVERIFY(dialogs.networkPortQuestions.isEmpty());

    // Leaving it there shows the port again.
    next->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(box->currentText(), QStringLiteral("ttyVIRT1"));

    // Enter on it asks.
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_COMPARE(dialogs.networkPortQuestions.size(), 1);
    QTRY_COMPARE(link.port(), QStringLiteral("socket://10.0.0.9:4001"));
}

void TestComComboBox::networkStationListedOnceHoweverChosen()
{
    // A station on a serial device server: chosen, the list opened again (as every drop-down
    // does), chosen once more. Its port must stay the station's, never turn up a second time
    // as a bare network port, whose choice would lose the station's name.
    const QString port = QStringLiteral("rfc2217://station.lan:4001");
    FakePortList list;
    list.entries = entriesOf(QStringLiteral("ttyVIRT0"));
    ComPort link;
    ComComboBox box(link);
    box.setPortList(list);
    box.setStations({{QStringLiteral("north"), port, QStringLiteral("roof")}});
    box.fill();
    QCOMPARE(shownNames(box), QStringList({"north", "ttyVIRT0"}));

    for (int round = 0; round < 2; ++round) {
        const int north = box.findText(QStringLiteral("north"));
        QVERIFY(north >= 0);
        box.setCurrentIndex(north);
        emit box.activated(north);
        QCOMPARE(link.port(), port);
        QCOMPARE(box.currentStation(), QStringLiteral("north"));
        box.refresh();
        QCOMPARE(shownNames(box), QStringList({"north", "ttyVIRT0"}));
        QCOMPARE(box.currentText(), QStringLiteral("north"));
    }

    // Left for a local port, the station is still listed once.
    emit box.activated(box.findText(QStringLiteral("ttyVIRT0")));
    box.refresh();
    QCOMPARE(shownNames(box), QStringList({"north", "ttyVIRT0"}));
}

void TestComComboBox::networkPortDialogValidates_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("name"); // empty: OK stays disabled

    QTest::newRow("empty") << "" << 4001 << false << "";
    QTest::newRow("name") << "station-3.example.org" << 4001 << false
                          << "rfc2217://station-3.example.org:4001";
    QTest::newRow("name, raw") << "station" << 2000 << true << "socket://station:2000";
    QTest::newRow("blanks around") << "  10.1.2.3 " << 7 << true << "socket://10.1.2.3:7";
    QTest::newRow("IPv6 gets brackets")
        << "fd00::12" << 65535 << false << "rfc2217://[fd00::12]:65535";
    QTest::newRow("IPv6 in brackets") << "[::1]" << 1 << true << "socket://[::1]:1";
    QTest::newRow("bad IPv4") << "10.1.2.300" << 4001 << false << "";
    QTest::newRow("with port") << "station:4001" << 4001 << false << "";
    QTest::newRow("a URL") << "rfc2217://station" << 4001 << false << "";
    QTest::newRow("blank inside") << "my station" << 4001 << false << "";
}

void TestComComboBox::networkPortDialogValidates()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, raw);
    QFETCH(QString, name);
    NetworkPortDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* hostEdit = child<QLineEdit>(dialog, "Host_Edit");
    QTest::keyClicks(hostEdit, host);
    child<QSpinBox>(dialog, "Port_SpinBox")->setValue(port);
    child<QRadioButton>(dialog, raw ? "Raw_RadioButton" : "Rfc2217_RadioButton")->click();
    QPushButton* ok = child<QDialogButtonBox>(dialog, "ButtonBox")->button(QDialogButtonBox::Ok);
    QCOMPARE(dialog.portName(), name);
    QCOMPARE(ok->isEnabled(), !name.isEmpty());
    // A wrong host says why; an empty one is simply not there yet.
    const QString problem = child<QLabel>(dialog, "Problem_Label")->text();
    QCOMPARE(problem.isEmpty(), !name.isEmpty() || host.isEmpty());

    // Enter accepts only a valid port.
    QTest::keyClick(hostEdit, Qt::Key_Return);
    QCOMPARE(dialog.result() == QDialog::Accepted, !name.isEmpty());

    // The dialog opens on a port chosen before.
    if (!name.isEmpty()) {
        NetworkPortDialog again;
        again.setPortName(name);
        QCOMPARE(again.portName(), name);
    }
}
