#include "TransferRunner.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMenu>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <csignal>
#include <exception>
#include <memory>

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

} // namespace

TransferRunner::TransferRunner(QWidget& window) : QObject(&window), m_window(window) {}

TransferRunner::~TransferRunner() = default;

bool TransferRunner::belongsToWindow(QObject* object) const
{
    const QWidget* top = nullptr;
    if (object->isWidgetType()) {
        top = static_cast<QWidget*>(object)->window();
    } else if (const auto* window = qobject_cast<QWindow*>(object)) {
        // Input from the window system reaches the native window first; dropping it there
        // also keeps a click from moving the focus on its way to a widget.
        const auto widgets = QApplication::topLevelWidgets();
        for (const QWidget* widget : widgets) {
            if (widget->windowHandle() == window)
                top = widget;
        }
        if (!top)
            return false;
    } else {
        // Menu actions and shortcuts receive their Shortcut events directly.
        return true;
    }
    // The menus open as windows of their own; a message box of the transfer is not ours.
    return top == &m_window || qobject_cast<const QMenu*>(top) != nullptr;
}

bool TransferRunner::eventFilter(QObject* watched, QEvent* event)
{
    if (m_running && isUserInput(event->type()) && belongsToWindow(watched)) {
        // Accepting the override keeps a key from firing a shortcut; the key itself is then
        // dropped like every other input.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// The worker's last act: one queued call wakes the window's thread. The event it makes is
// handed over under Qt's own lock, which the thread checker cannot see; named, so its
// suppression covers this call and nothing else.
Q_NEVER_INLINE void wakeWindowThread(QEventLoop& loop)
{
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
}

} // namespace

void TransferRunner::run(const std::function<void()>& body)
{
    if (m_running)
        return;
    m_running = true;
    qApp->installEventFilter(this);

    // A QThread, so the link's objects on it get an event dispatcher. Its end is told through
    // an atomic of our own as well, so the hand-over back is one ThreadSanitizer sees (Qt's
    // own wait is not). The body's exception comes back the same way.
    std::exception_ptr failure;
    std::atomic_bool finished{false};
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // Stop signals go to the window's thread, which decides when to act on them; the
        // transfer's waits and writes are never interrupted by one.
        sigset_t stops;
        sigemptyset(&stops);
        for (int signalNumber : {SIGTERM, SIGHUP, SIGINT})
            sigaddset(&stops, signalNumber);
        pthread_sigmask(SIG_BLOCK, &stops, nullptr);
        try {
            body();
        } catch (...) {
            failure = std::current_exception();
        }
        finished.store(true);
        wakeWindowThread(loop);
    }));
    // Woken once at the end, never in between: the window's thread sleeps until an event of
    // its own or the worker's last word (not QThread::finished, which Qt queues from the ending
    // thread after the last of our code there).
    worker->start();
    loop.exec();
    // A quit of the application ends nested loops too, and makes new ones return at once; the
    // window is still served until the transfer has ended.
    while (!finished.load())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Past its last line of ours: the thread only unwinds.
    worker->wait();

    qApp->removeEventFilter(this);
    m_running = false;
    if (failure)
        std::rethrow_exception(failure);
}
