#pragma once

// How much room a control's text needs, shared by the window tests.
#include "LabeledEdit.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <utility>

// How much room a control's text needs, measured with the control's own font and style.
// Returns {needed, available}; available < 0 when the control has no text to check. Widths,
// except for a word-wrapped label, which needs the height its text takes at its width.
inline std::pair<int, int> textRoom(QWidget* w)
{
    const QFontMetrics fm = w->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap())
        return {label->heightForWidth(label->width()), label->height()};
    if (auto* label = qobject_cast<QLabel*>(w); label && label->pixmap().isNull())
        return {fm.size(0, label->text()).width(), label->contentsRect().width()};
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.textAlignment = box->alignment();
        const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        return {label.right() + 1, box->width()};
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QPushButton*>(w))
        return {w->sizeHint().width(), w->width()};
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->lineEdit())
            return {fm.horizontalAdvance(combo->currentText()) + 4, combo->lineEdit()->width()};
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.frame = true;
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        return {fm.horizontalAdvance(combo->currentText()), field.width()};
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        const QLineEdit* edit = spin->findChild<QLineEdit*>();
        return {fm.horizontalAdvance(edit->text()) + 4, edit->width()};
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w);
        edit && !qobject_cast<QAbstractSpinBox*>(w->parentWidget())) {
        // Widest text the field should show whole: the longest a user may type, else its own.
        QString text = edit->text();
        if (auto* labeled = qobject_cast<LabeledEdit*>(edit); labeled && labeled->typingLimit() > 0)
            text = QString(labeled->typingLimit(), u'8');
        const QMargins margins = edit->textMargins();
        const int frame =
            edit->hasFrame()
                ? 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit)
                : 0;
        return {fm.horizontalAdvance(text) + 4 + margins.left() + margins.right() + frame,
                edit->width()};
    }
    return {0, -1};
}
