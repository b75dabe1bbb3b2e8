/*
 * Checks how a combo box bound to a ComPort lists port names, marks the link's current port and
 * passes a user's choice back. The link is created before the box, which works on it from then on.
 * Filling the box leaves the link's name alone; a choice by key changes it at once, without
 * opening the port.
 */
#include "ComComboBox.h"
#include "ComPort.h"

#include <QTest>

class TestComComboBox : public QObject
{
    Q_OBJECT

private slots:
    void fillSelectsThePort_data();
    void fillSelectsThePort();
    void choiceAppliesAtOnce();
    void fillsFromThePortList();
};

void TestComComboBox::fillSelectsThePort_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("selected");

    const QStringList com{"COM1", "COM10", "COM2"};
    QTest::newRow("present") << com << QStringLiteral("COM2") << 2;
    // Matching ignores case: com10 finds COM10 at index 1.
    QTest::newRow("ignoring case") << com << QStringLiteral("com10") << 1;
    QTest::newRow("absent") << QStringList{"ttyPTY0", "ttyVIRT0"} << QStringLiteral("COM1") << -1;
    QTest::newRow("no ports at all") << QStringList{} << QStringLiteral("COM1") << -1;
}

void TestComComboBox::fillSelectsThePort()
{
    QFETCH(QStringList, names);
    QFETCH(QString, port);
    QFETCH(int, selected);

    ComPort link;
    link.setPort(port);
    ComComboBox box(link);
    box.fill(names);

    QCOMPARE(box.count(), names.size());
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(box.itemText(i), names.at(i));
    QCOMPARE(box.currentIndex(), selected);
    QCOMPARE(link.port(), port); // selecting is not choosing: the name keeps its spelling
    QVERIFY(!box.isEditable());
}

void TestComComboBox::choiceAppliesAtOnce()
{
    ComPort link;
    ComComboBox box(link);
    box.fill({"ttyVIRT0", "ttyVIRT1"});
    // The link's default name, COM1, is not among these names, so nothing is selected and the
    // first Down key lands on index 0.
    QCOMPARE(box.currentIndex(), -1);

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(link.port(), QStringLiteral("ttyVIRT0"));
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(link.port(), QStringLiteral("ttyVIRT1"));
    QVERIFY(!link.connected()); // choosing opens nothing
}

void TestComComboBox::fillsFromThePortList()
{
    ComPort link;
    ComComboBox box;
    box.setComPort(link);
    box.fill();

    QStringList shown;
    for (int i = 0; i < box.count(); ++i)
        shown.append(box.itemText(i));
    QCOMPARE(shown, ComPort::portList());
    // Without a COM1 on the machine indexOf gives -1, the box's own value for no selection.
    QCOMPARE(box.currentIndex(), shown.indexOf(QStringLiteral("COM1"), 0));
    QVERIFY(!link.connected());
}

QTEST_MAIN(TestComComboBox)
#include "tst_comcombobox.moc"
