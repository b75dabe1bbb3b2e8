// Memory of the window over many parameter reads: prints the resident size and the heap in
// use after each block of reads, so growth per read shows, and whether it levels off. Reads
// run without the protocol's pauses against the simulated device; each read's message goes
// to a stand-in that keeps nothing, or with --boxes to the real message box, closed at once.
// Run it under heaptrack or valgrind to see where memory that stays was allocated.
//
// Runs without a display: QT_QPA_PLATFORM=offscreen is set unless a platform is given.
#include "Pacer.h"
#include "SimulatedNuv.h"
#include "SystemDialogs.h"
#include "WindowDialogs.h"
#include "mainfrm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace {

class NoPauses : public Pacer
{
public:
    void pause(int) override {}
};

class Discarding : public WindowDialogs
{
public:
    void message(const QString&, const QString&, bool) override {}
    QString askFile(FileDialog) override { return {}; }
    bool openUrl(const QUrl&) override { return false; }
    bool ask(const QString&, const QString&) override { return true; }
    EditsChoice askAboutEdits(const QString&, const QString&) override
    {
        return EditsChoice::Discard;
    }
    bool editStations(StationBook&) override { return false; }
    QString askNetworkPort(const QString&) override { return {}; }
    void about() override {}
    std::optional<LogEntry> history(const QString&, const Logbook&) override { return {}; }
};

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

double heapKiB()
{
    return double(mallinfo2().uordblks) / 1024.0;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    bool boxes = false;
    int reads = 500;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--boxes") == 0)
            boxes = true;
        else
            reads = std::atoi(argv[i]);
    }

    SimulatedNuv device;
    TMain window;
    window.comPort().setPort(device.portName());
    NoPauses noPauses;
    window.setPacer(noPauses);
    Discarding discarding;
    SystemDialogs system(window);
    if (boxes)
        window.setDialogs(system);
    else
        window.setDialogs(discarding);
    window.show();
    QDeadlineTimer settled(500);
    while (!settled.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(settled.remainingTime()));

    // Closes each message box as soon as it is up.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    closer.start(1);

    auto* button = window.findChild<QPushButton*>(QStringLiteral("Empfangen_Button"));
    std::printf("reads  resident KiB  heap in use KiB  (%s)\n",
                boxes ? "message boxes" : "no message boxes");
    long firstResident = 0;
    double firstHeap = 0;
    for (int n = 1; n <= reads; ++n) {
        button->click();
        if (n == 10) {
            firstResident = residentKiB();
            firstHeap = heapKiB();
        }
        if (n == 10 || n % 100 == 0)
            std::printf("%5d  %12ld  %15.1f\n", n, residentKiB(), heapKiB());
    }
    if (reads > 10)
        std::printf("per read after the 10th: resident %+.3f KiB, heap %+.3f KiB\n",
                    double(residentKiB() - firstResident) / (reads - 10),
                    (heapKiB() - firstHeap) / (reads - 10));
    return 0;
}
