#pragma once

#include <QAccessibleWidget>

class QComboBox;

// What assistive technology sees of a drop-down list. Qt's own interface names a combo box on
// Linux by its current item, so the port selector would be announced as "ttyUSB0"; this one
// takes the accessible name or the label whose buddy it is, and keeps the item as the value.
class ComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit ComboBoxAccessible(QComboBox* comboBox);

    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;

    // The drop-down list and, when the box is editable, its edit field.
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QComboBox* comboBox() const;
};
