#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class Gauge;

// What assistive technology sees of a Gauge: a progress bar whose value is the percentage,
// 0 to 100. The operator reads it, never sets it.
class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit GaugeAccessible(Gauge* gauge);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    Gauge* gauge() const;
};
