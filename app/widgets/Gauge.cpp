#include "Gauge.h"

#include "AccessibleFactory.h"

#include <QAccessible>

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

Gauge::Gauge(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    AccessibleFactory::install(); // a progress bar to assistive technology
}

void Gauge::setProgress(int value)
{
    const int clamped = std::clamp(value, Minimum, Maximum);
    if (clamped == m_progress)
        return;
    m_progress = clamped;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent change(this, m_progress);
        QAccessible::updateAccessibility(&change);
    }
    // Transfers run beside the event loop, so the change is painted with the next frame;
    // several changes within one frame cost one paint.
    update();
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

    const QRect inner = outer.adjusted(1, 1, -1, -1);
    painter.fillRect(inner, Qt::white);
    const int filled = inner.width() * m_progress / Maximum;
    const QRect bar(inner.left(), inner.top(), filled, inner.height());
    painter.fillRect(bar, Qt::blue);

    // The text is black over white and white over the bar, so it reads everywhere.
    const QString text = percentText();
    painter.setPen(Qt::black);
    painter.drawText(inner, Qt::AlignCenter, text);
    painter.setClipRect(bar);
    painter.setPen(Qt::white);
    painter.drawText(inner, Qt::AlignCenter, text);
}
