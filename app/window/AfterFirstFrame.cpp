/*
 * Lies in wait on a window for its first paint event, then leaves the event path and runs the
 * stored work from a zero timer.
 */
#include "AfterFirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

void AfterFirstFrame::schedule(QWidget& window, std::function<void()> work)
{
    window.installEventFilter(new AfterFirstFrame(window, std::move(work)));
}

AfterFirstFrame::AfterFirstFrame(QWidget& window, std::function<void()> work)
    : QObject(&window), m_work(std::move(work))
{
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // Queued behind the paint: the frame is finished and handed to the screen first.
        QTimer::singleShot(0, this, [this] {
            // Moved to a local because the work may destroy the window, and this object with it,
            // while it runs.
            const std::function<void()> work = std::move(m_work);
            deleteLater();
            work();
        });
    }
    return false;
}
