/*
 * Ties each entry of the parameter table to one widget of the form. The constructor looks the
 * widgets up once and stores them in table order; values(), setValues() and fitToFont() then go
 * through the same table and find each widget by its entry's index. That order must therefore stay
 * as it was built. The pointers are not owned, so the form has to outlive this object.
 */
#include "FormFields.h"

#include "LabeledEdit.h"
#include "ParameterFieldTable.h"
#include "SpinEdit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

using Kind = ParameterFieldEntry::Kind;

// Checks the kind as well as the name, so the casts elsewhere can rely on a match. A missing or
// wrong widget ends the program here, at construction, rather than leaving a field that silently
// holds nothing.
QWidget* widgetOf(QWidget& form, const ParameterFieldEntry& field)
{
    auto* widget = form.findChild<QWidget*>(QLatin1String(field.widget));
    const bool fits =
        widget && (field.kind == Kind::Number
                       ? qobject_cast<SpinEdit*>(widget) || qobject_cast<QLineEdit*>(widget)
                   : field.kind == Kind::Flag ? qobject_cast<QCheckBox*>(widget) != nullptr
                                              : qobject_cast<QComboBox*>(widget) != nullptr);
    if (!fits)
        qFatal("the form has no fitting widget %s for the field %s", field.widget, field.name);
    return widget;
}

// Typing into a selector leaves no item selected (Qt would keep the last one until the text
// is committed).
void selectNothingWhileTyping(QComboBox* box)
{
    // A selector that cannot be typed into has no line edit and needs none of this.
    if (!box->lineEdit())
        return;
    // The completer could otherwise fill in an item's text while the operator is still typing.
    box->setCompleter(nullptr);
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, [box](const QString& text) {
        if (box->currentIndex() < 0)
            return;
        const int cursor = box->lineEdit()->cursorPosition();
        // Dropping the selection empties the edit, so text and cursor are put back afterwards. The
        // blocker keeps the edit from reporting this clearing and refilling as changes; the box
        // itself still reports its new index.
        const QSignalBlocker blocker(box->lineEdit());
        box->setCurrentIndex(-1);
        box->lineEdit()->setText(text);
        box->lineEdit()->setCursorPosition(cursor);
    });
}

// A labelled edit's caption takes its place in the layout, just left of the edit.
void placeLabel(QWidget& form, LabeledEdit* edit)
{
    // indexOf() finds only a layout's direct items, so each box layout in the form is tried. If
    // the edit stands at 2, the caption takes 2 and the edit moves to 3. An edit in no box layout
    // gets no caption placed.
    for (QBoxLayout* layout : form.findChildren<QBoxLayout*>()) {
        const int at = layout->indexOf(edit);
        if (at >= 0) {
            layout->insertWidget(at, edit->label());
            return;
        }
    }
}

// The longest text of a number the field's bytes hold, and a blank.
QString widestNumber(const ParameterFieldEntry& field)
{
    // For four bytes the negative limit is the longest: 11 characters, against 10 for 4294967295.
    switch (field.width) {
    case 4:
        return QStringLiteral("-2147483648 ");
    case 2:
        return QStringLiteral("65535 ");
    default:
        return QStringLiteral("255 ");
    }
}

} // namespace

FormFields::FormFields(QWidget& form)
{
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        QWidget* widget = widgetOf(form, field);
        m_widgets << widget;
        if (auto* spin = qobject_cast<SpinEdit*>(widget)) {
            spin->setMinimum(field.minimum);
            spin->setMaximum(field.maximum);
        } else if (auto* labeled = qobject_cast<LabeledEdit*>(widget)) {
            labeled->setTypingLimit(field.typingLimit);
            placeLabel(form, labeled);
        } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
            // Items are added to what the box already holds, and come before the typing rule is
            // connected.
            box->addItems(ParameterFieldTable::items(field));
            selectNothingWhileTyping(box);
        }
    }
    fitToFont();
}

ParameterFields FormFields::values() const
{
    ParameterFields fields;
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        // Safe from a null pointer, since the constructor stored a checked widget for each entry.
        const QWidget* widget = m_widgets.at(qsizetype(ParameterFieldTable::indexOf(field)));
        // Only the member that suits the widget is filled: text for numbers, checked for flags,
        // item for choices. The others keep their defaults. An item of -1 means that nothing is
        // selected.
        ParameterFields::Value& value = fields[field];
        if (const auto* spin = qobject_cast<const SpinEdit*>(widget))
            value.text = spin->text();
        else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            value.text = edit->text();
        else if (const auto* check = qobject_cast<const QCheckBox*>(widget))
            value.checked = check->isChecked();
        else if (const auto* box = qobject_cast<const QComboBox*>(widget))
            value.item = box->currentIndex();
    }
    return fields;
}

// Each setter that changes something signals at once, so listeners see a half-filled form until
// the loop ends. A FormSource::Hold around the call puts off its update to one at the end.
void FormFields::setValues(const ParameterFields& fields)
{
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        QWidget* widget = m_widgets.at(qsizetype(ParameterFieldTable::indexOf(field)));
        const ParameterFields::Value& value = fields[field];
        if (auto* spin = qobject_cast<SpinEdit*>(widget)) {
            spin->setText(value.text);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            edit->setText(value.text);
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            check->setChecked(value.checked);
        } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
            // An index outside the items selects nothing and shows empty text.
            const bool known = value.item >= 0 && value.item < box->count();
            box->setCurrentIndex(known ? value.item : -1);
        }
    }
}

void FormFields::fitToFont()
{
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        QWidget* widget = m_widgets.at(qsizetype(ParameterFieldTable::indexOf(field)));
        auto* edit = qobject_cast<QLineEdit*>(widget);
        // A LabeledEdit is a QLineEdit too and needs its own test; its typing limit already
        // governs it.
        if (!edit || qobject_cast<LabeledEdit*>(edit))
            continue;
        const QFontMetrics metrics = edit->fontMetrics();
        // Taking the 17 letters off the size hint leaves the frame and margins. With an x of 8
        // pixels and a hint of 146, 10 remain; a number 48 pixels wide then gives a maximum of 58.
        const int width = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(u'x') +
                          metrics.horizontalAdvance(widestNumber(field));
        edit->setMaximumWidth(width);
    }
}
