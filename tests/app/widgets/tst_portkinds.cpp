// Every kind of port is complete: a name of it is read back as that kind, it has a transport,
// the lock files that tell two names of one device apart, and what the window shows and asks
// for it; the texts that list the forms of a port name list it. A new kind fails here until it has
// them all (the compiler has named the switches that decide by kind already).
#include "ComComboBox.h"
#include "ComPort.h"
#include "DeviceLock.h"
#include "EComPort.h"
#include "NetworkPortDialog.h"
#include "PortLikeName.h"
#include "PortName.h"
#include "StationsDialog.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestPortKinds : public QObject
{
    Q_OBJECT

private slots:
    void everyKindIsComplete_data();
    void everyKindIsComplete();

private:
    QTemporaryDir m_dir;
};

void TestPortKinds::everyKindIsComplete_data()
{
    QTest::addColumn<int>("kind");
    for (const PortName::Kind kind : PortName::kinds())
        QTest::addRow("kind %d", int(kind)) << int(kind);
}

void TestPortKinds::everyKindIsComplete()
{
    QFETCH(int, kind);
    const auto which = PortName::Kind(kind);
    if (which == PortName::Kind::Invalid) {
        // No transport, no label: the open fails with the name's problem.
        const PortName bad(QStringLiteral("nokind://host:1"));
        QCOMPARE(bad.kind(), which);
        QVERIFY_THROWS_EXCEPTION(EComPort, ComPort::transportFor(bad));
        QVERIFY(ComComboBox::kindLabel(which).isEmpty());
        return;
    }

    // A name of the kind: a network port's from its scheme, a local one in a folder of the
    // test's own (never a node of the system's /dev).
    QString sample;
    if (PortName::isNetwork(which)) {
        QVERIFY(!PortName::scheme(which).isEmpty());
        sample = PortName::network(which, QStringLiteral("127.0.0.1"), 4001);
    } else if (which == PortName::Kind::Local) {
        sample = m_dir.filePath(QStringLiteral("ttyNUV0"));
    } else {
        QFAIL("this kind has no sample name here yet");
    }
    const PortName port(sample);
    QCOMPARE(port.kind(), which);
    QVERIFY2(port.isValid(), qPrintable(port.problem()));

    // A transport, made but not opened.
    const std::unique_ptr<PortTransport> transport = ComPort::transportFor(port);
    QVERIFY(transport);
    QVERIFY(!transport->isOpen());

    // Its lock identity, known without a lookup for an address.
    QVERIFY(!DeviceLock::lockFileNamesOf(sample, false, 0).isEmpty());
    QVERIFY(!DeviceLock::deviceOf(sample).isEmpty());

    // What the window shows and asks: a network port named by the operator is labelled by
    // its kind (each its own) and the network port question can name it again; a port of
    // this machine is described by the system instead.
    const QString label = ComComboBox::kindLabel(which);
    if (PortName::isNetwork(which)) {
        QVERIFY(!label.isEmpty());
        QSet<QString> others;
        for (const PortName::Kind other : PortName::kinds())
            if (other != which)
                others.insert(ComComboBox::kindLabel(other));
        QVERIFY2(!others.contains(label), qPrintable(label));

        NetworkPortDialog dialog;
        dialog.setPortName(sample);
        QCOMPARE(dialog.portName(), sample);

        // The texts that tell the forms of a port name name this one too.
        const QString form = PortName::scheme(which) + QStringLiteral("://HOST:PORT");
        QVERIFY2(PortName(QStringLiteral("nokind://host:1")).problem().contains(form),
                 qPrintable(form));
        QVERIFY2(PortLikeName::description().contains(form), qPrintable(form));
        QVERIFY2(StationsDialog::introText().remove(QChar(0x2060)).contains(form),
                 qPrintable(form));
    } else {
        QVERIFY(label.isEmpty());
    }
}

QTEST_MAIN(TestPortKinds)
#include "tst_portkinds.moc"
