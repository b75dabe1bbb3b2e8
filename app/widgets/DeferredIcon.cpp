/*
 * Puts off building an icon until its engine is first asked for a picture or a size. Those
 * requests go through icon(), which runs the maker once and then hands out the stored result.
 * Clones share that state, so whichever copy is asked first makes the icon for the others too.
 */
#include "DeferredIcon.h"

#include <QPainter>

QIcon DeferredIcon::make(std::function<QIcon()> maker)
{
    auto made = std::make_shared<Made>();
    made->maker = std::move(maker);
    return QIcon(new DeferredIcon(std::move(made)));
}

const QIcon& DeferredIcon::icon()
{
    if (!m_made->done) {
        m_made->icon = m_made->maker();
        // Frees whatever the maker captured. The done flag marks the work as finished, so even a
        // null icon isn't made again.
        m_made->maker = {};
        m_made->done = true;
    }
    return m_made->icon;
}

void DeferredIcon::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap DeferredIcon::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return icon().pixmap(size, mode, state);
}

QPixmap DeferredIcon::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                                   qreal scale)
{
    return icon().pixmap(size, scale, mode, state);
}

QSize DeferredIcon::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return icon().actualSize(size, mode, state);
}

QList<QSize> DeferredIcon::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return icon().availableSizes(mode, state);
}

QIconEngine* DeferredIcon::clone() const
{
    return new DeferredIcon(m_made);
}

QString DeferredIcon::key() const
{
    return QStringLiteral("DeferredIcon");
}
