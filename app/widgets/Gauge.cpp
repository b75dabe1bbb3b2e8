#include "Gauge.h"

#include <QAccessible>

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cstdlib>

Gauge::Gauge(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Gauge::setProgress(int value)
{
    // Transfers run beside the event loop, so the change is painted with the next frame;
    // several changes within one frame cost one paint.
    if (take(value))
        update();
}

void Gauge::setProgressNow(int value)
{
    const int before = m_progress;
    if (!take(value))
        return;
    if (!isVisible()) {
        update();
        return;
    }
    // Only what changed: the stretch of bar between the two values and the text.
    const QRect inner = innerRect();
    const int from = filledWidth(inner, before);
    const int to = filledWidth(inner, m_progress);
    QRegion changed(inner.left() + std::min(from, to), inner.top(), std::abs(to - from) + 1,
                    inner.height());
    changed += textRect(inner);
    repaint(changed);
}

QRect Gauge::innerRect() const
{
    return rect().adjusted(1, 1, -1, -1);
}

int Gauge::filledWidth(const QRect& inner, int progress)
{
    return inner.width() * progress / Maximum;
}

QRect Gauge::textRect(const QRect& inner) const
{
    // Room for the widest text, "100%", centred as paintEvent draws it.
    if (!m_textRoom.isValid()) {
        const QRect text =
            fontMetrics().boundingRect(inner, Qt::AlignCenter, QStringLiteral("100%"));
        m_textRoom = text.adjusted(-2, -1, 2, 1) & inner;
    }
    return m_textRoom;
}

void Gauge::resizeEvent(QResizeEvent* event)
{
    m_textRoom = {};
    QWidget::resizeEvent(event);
}

void Gauge::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_textRoom = {};
        m_texts.fill(QStaticText());
    }
    QWidget::changeEvent(event);
}

bool Gauge::take(int value)
{
    const int clamped = std::clamp(value, Minimum, Maximum);
    if (clamped == m_progress)
        return false;
    m_progress = clamped;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent change(this, m_progress);
        QAccessible::updateAccessibility(&change);
    }
    return true;
}

QString Gauge::percentText() const
{
    return QStringLiteral("%1%").arg(m_progress);
}

QSize Gauge::sizeHint() const
{
    return {121, 25};
}

void Gauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect outer = rect();
    // Sunken single border, like an edit field.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(outer.topLeft(), outer.topRight());
    painter.drawLine(outer.topLeft(), outer.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(outer.bottomLeft(), outer.bottomRight());
    painter.drawLine(outer.topRight(), outer.bottomRight());

    const QRect inner = innerRect();
    painter.fillRect(inner, Qt::white);
    const int filled = filledWidth(inner, m_progress);
    const QRect bar(inner.left(), inner.top(), filled, inner.height());
    painter.fillRect(bar, Qt::blue);

    // The text is black over white and white over the bar, so it reads everywhere.
    QStaticText& text = m_texts[std::size_t(m_progress)];
    if (text.text().isEmpty()) {
        text.setTextFormat(Qt::PlainText);
        text.setText(percentText());
        text.prepare(QTransform(), font());
    }
    const QSizeF size = text.size();
    const QPointF at(inner.left() + (inner.width() - size.width()) / 2.0,
                     inner.top() + (inner.height() - size.height()) / 2.0);
    painter.setPen(Qt::black);
    painter.drawStaticText(at, text);
    painter.setClipRect(bar, Qt::IntersectClip);
    painter.setPen(Qt::white);
    painter.drawStaticText(at, text);
}
