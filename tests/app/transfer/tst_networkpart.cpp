// The shipped window program and its network part: a send to a port of this machine leaves
// Qt Network unloaded; a send to a network port loads it and reaches the server.
#include "LoggingSerialServer.h"
#include "SimulatedNuv.h"

#include <QFile>
#include <QProcess>
#include <QTest>

class TestNetworkPart : public QObject
{
    Q_OBJECT
private slots:
    void localPortLeavesItUnloaded();
    void networkPortLoadsIt();

private:
    // The window program started with a send to port once its window is up.
    static void start(QProcess& program, const QString& port);
    // The shared objects the running program has mapped.
    static QByteArray mapsOf(const QProcess& program);
};

void TestNetworkPart::start(QProcess& program, const QString& port)
{
    program.setProgram(QStringLiteral(NUV_INI_PROGRAM));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("NUV_INI_TEST_SEND_TO"), port);
    program.setProcessEnvironment(environment);
    program.start();
    QVERIFY(program.waitForStarted());
}

QByteArray TestNetworkPart::mapsOf(const QProcess& program)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

void TestNetworkPart::localPortLeavesItUnloaded()
{
    SimulatedNuv device;
    QProcess program;
    start(program, device.portName());
    // The command and the first byte of the set reached the device: the port is open.
    QVERIFY(device.waitForReceived(3 + 1, 20000));
    const QByteArray maps = mapsOf(program);
    program.kill();
    program.waitForFinished();
    QVERIFY(maps.contains("libQt6SerialPort"));
    QVERIFY2(!maps.contains("libQt6Network"), "Qt Network is loaded without a network port");
    QVERIFY(!maps.contains("libnuv_network"));
}

void TestNetworkPart::networkPortLoadsIt()
{
    LoggingSerialServer server(false, LoggingSerialServer::Mode::Answer);
    QProcess program;
    start(program, server.portName());
    QTRY_VERIFY_WITH_TIMEOUT(!server.data().isEmpty(), 20000);
    const QByteArray maps = mapsOf(program);
    program.kill();
    program.waitForFinished();
    QVERIFY(maps.contains("libnuv_network"));
    QVERIFY(maps.contains("libQt6Network"));
}

QTEST_GUILESS_MAIN(TestNetworkPart)
#include "tst_networkpart.moc"
