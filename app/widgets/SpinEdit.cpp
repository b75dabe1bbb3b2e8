#include "SpinEdit.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>
#include <algorithm>

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    // Read-only blocks typing and pasting; arrows, keys and the wheel still step.
    setReadOnly(true);
    // Not the spin box's usual wheel focus: a wheel turn must not take the focus (and step).
    setFocusPolicy(Qt::StrongFocus);
    setAccelerated(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void SpinEdit::setMinimum(int minimum)
{
    m_minimum = minimum;
    m_maximum = std::max(m_maximum, minimum);
}

void SpinEdit::setMaximum(int maximum)
{
    m_maximum = maximum;
    m_minimum = std::min(m_minimum, maximum);
}

void SpinEdit::setText(const QString& text)
{
    lineEdit()->setText(text);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent change(this, value());
        QAccessible::updateAccessibility(&change);
    }
}

void SpinEdit::setValue(int value)
{
    setText(QString::number(std::clamp(value, m_minimum, m_maximum)));
}

int SpinEdit::stepBase() const
{
    bool ok = false;
    const int number = text().trimmed().toInt(&ok);
    return ok ? number : m_minimum;
}

void SpinEdit::stepBy(int steps)
{
    // One step of 1 at a time, also for Page Up/Down and accelerated wheel turns.
    const qint64 next = qint64(stepBase()) + (steps > 0 ? 1 : -1);
    const qint64 clamped = std::clamp<qint64>(next, m_minimum, m_maximum);
    setText(QString::number(clamped));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const
{
    // Both ways always: a step past a limit lands on the limit, as with any other number.
    return StepUpEnabled | StepDownEnabled;
}

void SpinEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractSpinBox::focusOutEvent(event);
    // Only leaving for another control corrects the number; a menu, a message box or another
    // application taking the focus for a while must not change what a read put here.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    bool ok = false;
    const int number = text().trimmed().toInt(&ok);
    if (ok && (number < m_minimum || number > m_maximum))
        setText(QString::number(std::clamp(number, m_minimum, m_maximum)));
}

void SpinEdit::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore(); // on to the parent, which may scroll
        return;
    }
    QAbstractSpinBox::wheelEvent(event);
}

QSize SpinEdit::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = std::max(metrics.horizontalAdvance(QString::number(m_minimum)),
                                   metrics.horizontalAdvance(QString::number(m_maximum)));
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize contents(textWidth + 4, lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, this);
}

void SpinEdit::keyPressEvent(QKeyEvent* event)
{
    // Text without Ctrl or Alt would type; the keys that step or move pass as before.
    const bool types = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                       (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
    QAbstractSpinBox::keyPressEvent(event);
    if (types)
        emit typingRefused();
}
