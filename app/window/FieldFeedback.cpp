/*
 * Listens to the form from two sides. Each fieldsChanged from FormSource has all fields checked
 * again, and the reasons go back to it as marks on the widgets. Refused keys come from the edits
 * and spin fields directly and go to the status bar, leaving the marks alone.
 */
#include "FieldFeedback.h"

#include "FieldProblems.h"
#include "FormFields.h"
#include "FormSource.h"
#include "LabeledEdit.h"
#include "ParameterFieldTable.h"
#include "SpinEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QStatusBar>

FieldFeedback::FieldFeedback(FormFields& fields, FormSource& source, QStatusBar& status)
    : QObject(&source), m_fields(fields), m_source(source), m_status(status)
{
    // FormSource fills in its first state in its own constructor, before this connection exists,
    // so the first check is made by hand.
    connect(&m_source, &FormSource::fieldsChanged, this, &FieldFeedback::markProblems);
    markProblems();
    for (QWidget* field : m_fields.widgets()) {
        if (auto* edit = qobject_cast<LabeledEdit*>(field)) {
            connect(edit, &QLineEdit::inputRejected, this, [this, edit] {
                // Three or four: always more than one.
                keyRefused(tr("%1 takes at most %2 digits.")
                               .arg(fieldName(edit))
                               .arg(edit->typingLimit()));
            });
        } else if (auto* spin = qobject_cast<SpinEdit*>(field)) {
            connect(spin, &SpinEdit::typingRefused, this, [this, spin] {
                keyRefused(tr("%1 is changed with its arrows or the Up and Down keys, "
                              "not by typing.")
                               .arg(fieldName(spin)));
            });
        }
    }
}

QList<QPair<QWidget*, QString>> FieldFeedback::problems() const
{
    // The widgets stand in the table's order, which lets a table index find the widget of an
    // entry.
    const QList<QWidget*> widgets = m_fields.widgets();
    const auto widgetOf = [&widgets](const ParameterFieldEntry& field) {
        return widgets.at(qsizetype(ParameterFieldTable::indexOf(field)));
    };
    QList<QPair<QWidget*, QString>> problems;
    for (const FieldProblems::Problem& problem :
         FieldProblems::of(m_fields.values(), [&widgetOf](const ParameterFieldEntry& field) {
             return fieldName(widgetOf(field));
         }))
        problems.append({widgetOf(*problem.field), problem.why});
    return problems;
}

QString FieldFeedback::fieldName(const QWidget* field)
{
    QString name = field->accessibleName();
    // Without a name of its own, the field is asked through its accessible interface, which can
    // take the name from a label. The interface may be missing, and the name then stays empty.
    if (name.isEmpty())
        if (QAccessibleInterface* iface =
                QAccessible::queryAccessibleInterface(const_cast<QWidget*>(field)))
            name = iface->text(QAccessible::Name);
    // Blanks go first so that a colon before them is at the end: "Gain: " becomes "Gain".
    name = name.trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    return name;
}

void FieldFeedback::markProblems()
{
    QHash<QWidget*, QString> marks;
    for (const auto& [widget, why] : problems())
        marks.insert(widget, why);
    // The whole set is handed over each time, so a field missing from it loses its mark.
    // setProblems() does not emit fieldsChanged, so this does not call itself again.
    m_source.setProblems(marks);
}

void FieldFeedback::keyRefused(const QString& why)
{
    QApplication::beep();
    m_status.showMessage(why);
}
