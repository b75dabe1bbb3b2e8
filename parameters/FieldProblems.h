#pragma once

#include "ParameterFields.h"
#include "ParameterSet.h"

#include <QList>
#include <QString>
#include <functional>

struct ParameterFieldEntry;

// What the NUV would not get as the window's fields show it: a choice with no item chosen
// (the typed text of an editable selector is none of its items, and 255 would go out), or a
// number field whose text is no number or lies outside what the field holds. Each problem
// says what the device would get instead. The window marks these fields as they are typed
// and asks before it sends them; nuvctl refuses to send them unless told to.
namespace FieldProblems {

struct Problem
{
    const ParameterFieldEntry* field;
    QString why;
};

// In the table's order. name: the field as the operator knows it; asked only for a field
// with a problem, as this runs at every change of a field.
QList<Problem> of(const ParameterFields& fields,
                  const std::function<QString(const ParameterFieldEntry&)>& name);

// The same for a set of 51 bytes as the window would show it (a parameter file, a set of the
// logbook), by the fields' stable names: what nuvctl checks before it sends.
QList<Problem> ofSet(const ParameterSet& set);

} // namespace FieldProblems
