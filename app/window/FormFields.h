#pragma once

#include "ParameterFields.h"

#include <QList>

class QWidget;

// The parameter widgets of the window's form, found by the object names ParameterFieldTable
// gives them. The form gives each its place, caption, hint and help keyword; the table gives
// what it may hold: a spin field's limits, a text field's typing limit, a selector's items.
// Values go between the widgets and ParameterFields as they are, without conversions.
class FormFields
{
public:
    // form: holds a widget of the right kind for every field of the table (a spin field or an
    // edit for a number, a check box for a flag, a combo box for a choice); the program stops
    // when one is missing.
    explicit FormFields(QWidget& form);

    ParameterFields values() const;
    void setValues(const ParameterFields& fields);

    // The widgets in the table's order.
    QList<QWidget*> widgets() const { return m_widgets; }

    // A plain edit asks for room for 17 letters; a number field without a typing limit gets
    // room for the longest number its bytes hold instead. Again after a font change.
    void fitToFont();

private:
    QList<QWidget*> m_widgets;
};
