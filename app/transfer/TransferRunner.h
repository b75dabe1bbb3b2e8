#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Runs one device transfer at a time on a worker thread while the window's thread keeps
// handling the window system: the desktop's liveness pings are answered, uncovered parts are
// repainted, the gauge and the cursor change as the transfer goes.
//
// While a transfer runs, user input to the window (mouse, keys, wheel, shortcuts, menus,
// drops) is dropped, not queued, so nothing the operator does meanwhile acts then or later.
// The window stays as it looks; it is not disabled, so focus and state come back unchanged.
// (The window switches its actions off as well, for the ways in that are not input: see
// ActionsOff.) The worker blocks the stop signals, so they reach the window's thread.
//
// The one owner of the "transfer running" state.
class TransferRunner : public QObject
{
    Q_OBJECT

public:
    explicit TransferRunner(QWidget& window);
    ~TransferRunner() override;

    bool running() const { return m_running; }

    // Runs body on a worker thread and returns when it has ended, handling the window's
    // events meanwhile. An exception thrown by body is thrown again here, on the calling
    // thread. Does nothing while another transfer runs.
    void run(const std::function<void()>& body);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsToWindow(QObject* object) const;

    QWidget& m_window;
    bool m_running = false;
};
