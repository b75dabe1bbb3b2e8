/*
 * Exposes a gauge to assistive technology as a read-only progress bar. The numbers come through
 * the value interface, the percentage text through text().
 */
#include "GaugeAccessible.h"

#include "Gauge.h"

GaugeAccessible::GaugeAccessible(Gauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar)
{
}

Gauge* GaugeAccessible::gauge() const
{
    return static_cast<Gauge*>(widget());
}

void* GaugeAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The result is a void pointer, so the cast must first move to the second base class;
    // returning plain this would hand out the wrong address.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString GaugeAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return gauge()->percentText();
    return QAccessibleWidget::text(type);
}

QVariant GaugeAccessible::currentValue() const
{
    return gauge()->progress();
}

void GaugeAccessible::setCurrentValue(const QVariant&)
{
    // Only a transfer moves the gauge.
}

QVariant GaugeAccessible::maximumValue() const
{
    return Gauge::Maximum;
}

QVariant GaugeAccessible::minimumValue() const
{
    return Gauge::Minimum;
}

QVariant GaugeAccessible::minimumStepSize() const
{
    return 1;
}
