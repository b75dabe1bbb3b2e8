// The shipped window program and the stop signals of logout and shutdown: a write under way
// runs to its end before the program goes.
#include "ResourceTexts.h"
#include "SimulatedNuv.h"
#include "TestBytes.h"

#include <QProcess>
#include <QTest>
#include <csignal>

class TestStopSignal : public QObject
{
    Q_OBJECT
private slots:
    void terminateDuringWriteEndsAfterIt();
};

void TestStopSignal::terminateDuringWriteEndsAfterIt()
{
    SimulatedNuv device;
    QProcess program;
    program.setProgram(QStringLiteral(NUV_INI_PROGRAM));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("NUV_INI_TEST_SEND_TO"), device.portName());
    program.setProcessEnvironment(environment);
    program.start();
    QVERIFY(program.waitForStarted());

    // The command and a dozen bytes of the set are out: about 9 seconds of the write remain.
    QVERIFY(device.waitForReceived(3 + 12, 20000));
    QCOMPARE(program.state(), QProcess::Running);
    program.terminate();
    QVERIFY(program.waitForFinished(30000));

    // The factory defaults, which a fresh window shows.
    const QByteArray defaults =
        QByteArray::fromHex("0000000004000001000164FFFEBFB00000000A00000A000F00190032005A0098"
                            "00E10172025864FFFEBFB0000064FFFEBFB000");
    QCOMPARE(device.writesCompleted(), 1);
    QCOMPARE(toBytes(device.lastWritten()), defaults);
    QCOMPARE(device.receivedBytes().size(), std::size_t(3 + 51));

    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 128 + SIGTERM);
    // No box waited for anyone: the result is on standard error.
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(error.contains(Resource::WriteSuccessful), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestStopSignal)
#include "tst_stopsignal.moc"
