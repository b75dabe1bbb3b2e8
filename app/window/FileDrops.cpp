/*
 * Filters the drag and drop events of a window and of those children that take drops themselves. A
 * drag with exactly one local file is accepted here and goes no further; other events pass on to
 * the widget. The path is handed on only after the drop event has returned.
 */
#include "FileDrops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// The one local file a drag carries; empty for anything else (text, several files, remote).
QString draggedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    return urls.first().toLocalFile();
}

} // namespace

void FileDrops::accept(QWidget& window, std::function<void(const QString& path)> load)
{
    auto* drops = new FileDrops(window, std::move(load));
    window.setAcceptDrops(true);
    window.installEventFilter(drops);
    // Drag events go to the child under the mouse if it accepts drops, so the window's filter
    // alone would miss them. Children made later, or set to accept drops later, are not covered.
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (child->acceptDrops())
            child->installEventFilter(drops);
    }
}

FileDrops::FileDrops(QWidget& window, std::function<void(const QString& path)> load)
    : QObject(&window), m_load(std::move(load))
{
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Fits both cases: QDragEnterEvent derives from QDragMoveEvent.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (draggedFile(drag->mimeData()).isEmpty())
            break;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = draggedFile(drop->mimeData());
        if (path.isEmpty())
            break;
        drop->acceptProposedAction();
        // The path is captured by value, as the event and its data are gone when the queued call
        // runs. With this object as context, the call is dropped if the window is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, path] { m_load(path); }, Qt::QueuedConnection);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
