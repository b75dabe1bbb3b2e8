// Runs `nuvctl clock` (the default, the PC's UTC clock) against the simulated device over a
// pseudo-terminal several times and prints how long after its second began the time frame
// reached the device. The protocol wants it within 50 ms, carrying that second.
#include "SimulatedNuv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One run: the lag of the time frame behind its second in ms, or a negative figure when the
// run failed.
double oneRun()
{
    const qint64 wallBefore = QDateTime::currentMSecsSinceEpoch();
    SimulatedNuv device;
    const qint64 wallAfter = QDateTime::currentMSecsSinceEpoch();

    QProcess process;
    // The timing is the point here, not whether this machine's clock is synchronised.
    process.start(QStringLiteral(NUVCTL_PATH),
                  {"clock", "-p", device.portName(), "--unsynchronised-ok"});
    if (!process.waitForFinished(10000) || process.exitCode() != 0 ||
        !device.waitForReceived(12, 2000)) {
        std::fprintf(stderr, "nuvctl clock failed: %s\n",
                     process.readAllStandardError().constData());
        return -1;
    }
    const auto received = device.received();
    // The last frame is the time; a date frame that overran its second is sent again.
    const std::size_t t = received.size() - 6;
    const std::size_t d = t - 6;
    const QDateTime moment(
        QDate(2000 + received[d + 3].byte, received[d + 2].byte, received[d + 1].byte),
        QTime(received[t + 1].byte, received[t + 2].byte, received[t + 3].byte), Qt::UTC);
    // The simulator stamps in whole ms from its creation, which lies between the two readings.
    const double deviceStart = double(wallBefore + wallAfter) / 2.0;
    const double arrived = deviceStart + double(received[t].elapsedMs) + 0.5;
    return arrived - double(moment.toMSecsSinceEpoch());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<double> lags;
    for (int i = 0; i < runs; ++i) {
        const double lag = oneRun();
        if (lag < -100)
            return 1;
        lags.push_back(lag);
        std::printf("run %2d  time frame %6.1f ms after its second\n", i + 1, lag);
    }
    std::sort(lags.begin(), lags.end());
    const double worst = lags.back();
    std::printf("clock  runs %d  lag min %.1f ms  median %.1f ms  max %.1f ms  (±1 ms)  "
                "within 50 ms: %s\n",
                runs, lags.front(), lags[lags.size() / 2], worst,
                worst <= 50.0 && lags.front() >= -1.0 ? "yes" : "NO");
    return worst <= 50.0 ? 0 : 1;
}
