// Preloaded into a Qt Widgets program (LD_PRELOAD) to time its start-up without changing it.
// NUV_FIRST_FRAME_SINCE holds the wall-clock instant the program was started, in seconds since
// the epoch as bash's EPOCHREALTIME gives it. Once the first top-level window has been painted
// and its event handled, the probe prints the milliseconds since that instant, the
// milliseconds of CPU time the process used so far (all its threads) and those of the
// window's own thread, and ends the program.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

class FirstFrameProbe : public QObject
{
public:
    explicit FirstFrameProbe(double since) : m_since(since) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow() && widget->windowType() == Qt::Window) {
                qApp->removeEventFilter(this);
                // Queued behind the paint so that the frame is complete and handed on.
                QTimer::singleShot(0, this, [this] { report(); });
            }
        }
        return false;
    }

private:
    void report()
    {
        const double now =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        rusage thread{};
        getrusage(RUSAGE_THREAD, &thread);
        const auto ms = [](const timeval& tv) {
            return double(tv.tv_sec) * 1000.0 + double(tv.tv_usec) / 1000.0;
        };
        std::printf("%.2f %.2f %.2f\n", (now - m_since) * 1000.0,
                    ms(usage.ru_utime) + ms(usage.ru_stime),
                    ms(thread.ru_utime) + ms(thread.ru_stime));
        std::fflush(stdout);
        // Nothing after the first frame is measured; skip the tear-down.
        std::_Exit(0);
    }

    double m_since;
};

void installProbe()
{
    const char* since = std::getenv("NUV_FIRST_FRAME_SINCE");
    if (!since || !*since)
        return;
    qApp->installEventFilter(new FirstFrameProbe(std::strtod(since, nullptr)));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
