#pragma once

#include <QAbstractSpinBox>

// A number field changed only by its arrows, the Up/Down keys or, while it has the focus, the
// wheel, one step at a time. A wheel turned over it without the focus passes on to the window
// around it, so scrolling past a field never changes it. Its text may hold any number the program
// put there, even outside the limits; the nearest limit replaces such a number when the focus
// leaves. Nothing can be typed or pasted.
class SpinEdit : public QAbstractSpinBox
{
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    // What assistive technology reads and sets as the field's value.
    Q_PROPERTY(int value READ value WRITE setValue)

public:
    explicit SpinEdit(QWidget* parent = nullptr);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setMinimum(int minimum);
    void setMaximum(int maximum);

    // Shown unchanged, whatever it holds.
    void setText(const QString& text);

    // The number shown (stepBase()); setting one within the limits shows it.
    int value() const { return stepBase(); }
    void setValue(int value);

    // The number a step starts from: the text's number, or the minimum if it holds none.
    int stepBase() const;

    void stepBy(int steps) override;
    QSize sizeHint() const override;

signals:
    // A key that would type was pressed: nothing is typed here.
    void typingRefused();

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_minimum = 0;
    int m_maximum = 99;
};
