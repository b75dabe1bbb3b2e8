#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Runs work once a window's first frame is on screen, so that what the first frame does not
// show does not delay it. A zero timer alone is not enough: on X11 it fires before the
// server's expose arrives and the window is painted.
class AfterFirstFrame : public QObject
{
public:
    // Owned by the window; the work runs at most once, and not at all if the window is never
    // painted.
    static void schedule(QWidget& window, std::function<void()> work);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AfterFirstFrame(QWidget& window, std::function<void()> work);

    std::function<void()> m_work;
};
