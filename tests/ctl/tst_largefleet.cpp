// nuvctl on 500 stations at once under a descriptor limit of 256 (as `ulimit -n 256` sets
// it): every station gets its result line and its set, the process ends in order, and no
// lock file is left behind. The stations are simulated behind raw TCP ports on loopback.
#include "NuvctlProcess.h"
#include "ParameterFile.h"
#include "ParameterSet.h"
#include "StationFarm.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

namespace {

constexpr int Stations = 500;
constexpr rlim_t DescriptorLimit = 256;

ParameterSet stationSet(int i)
{
    ParameterSet set{};
    for (std::size_t b = 0; b < set.size(); ++b)
        set[b] = static_cast<std::uint8_t>(i * 13 + b * 7);
    set[0] = std::uint8_t(i >> 8);
    set[1] = std::uint8_t(i);
    return set;
}

QString stationName(int i)
{
    return QStringLiteral("far-%1").arg(i + 1);
}

} // namespace

class TestLargeFleet : public QObject
{
    Q_OBJECT
private slots:
    void fiveHundredStationsUnderALowLimit();
};

void TestLargeFleet::fiveHundredStationsUnderALowLimit()
{
    // The test's own process holds a descriptor per station and connection.
    rlimit own{};
    ::getrlimit(RLIMIT_NOFILE, &own);
    if (own.rlim_max < 2 * Stations + 64)
        QSKIP("this process may not open enough files for the simulated stations");
    own.rlim_cur = own.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &own);

    StationFarm farm(Stations);
    QVERIFY(farm.listening());
    QTemporaryDir dir;
    QString book;
    for (int i = 0; i < Stations; ++i) {
        farm.setSet(i, stationSet(i));
        book += QStringLiteral("[%1]\nport=%2\n\n").arg(stationName(i), farm.portName(i));
    }
    QVERIFY(writeFile(dir.filePath("config/NUV_Ini/stations.ini"), book.toUtf8()));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath("config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath("data"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setChildProcessModifier([] {
        const rlimit limit{DescriptorLimit, DescriptorLimit};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(NUVCTL_PATH),
                  {QStringLiteral("read"), QStringLiteral("--all"), QStringLiteral("-o"),
                   dir.filePath(QStringLiteral("sets"))});
    QVERIFY(process.waitForFinished(200000));
    qInfo("%d stations in %.1f s, at most %d connections at once", Stations,
          double(clock.elapsed()) / 1000.0, farm.mostAtOnce());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 0, qPrintable(err.left(2000)));

    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), Stations);
    for (int i = 0; i < Stations; ++i) {
        QVERIFY2(lines[i].startsWith(stationName(i) + "\tParameter read successful...\t"),
                 qPrintable(lines[i]));
        ParameterSet saved{};
        QCOMPARE(ParameterFile::load(
                     dir.filePath(QStringLiteral("sets/%1.NUI").arg(stationName(i))), saved),
                 qint64(saved.size()));
        QCOMPARE(saved, stationSet(i));
    }
    QCOMPARE(farm.connections(), Stations);

    // Every lock was cleared.
    for (const QString& folder : {QStringLiteral("/var/lock"), QStringLiteral("/run/lock")})
        for (int i = 0; i < Stations; ++i) {
            const QStringList left = QDir(folder).entryList(
                {QStringLiteral("LCK..tcp_*_%1").arg(farm.tcpPort(i))}, QDir::Files | QDir::System);
            QVERIFY2(left.isEmpty(), qPrintable(folder + u'/' + left.join(u' ')));
        }
}

QTEST_GUILESS_MAIN(TestLargeFleet)
#include "tst_largefleet.moc"
