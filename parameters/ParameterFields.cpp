/*
 * Keeps one value per table row, in a vector sized at construction and indexed by the row's place
 * in the table.
 */
#include "ParameterFields.h"

#include "ParameterFieldTable.h"

#include <QtGlobal>

ParameterFields::ParameterFields() : m_values(ParameterFieldTable::entries().size()) {}

ParameterFields::Value& ParameterFields::operator[](const ParameterFieldEntry& field)
{
    // The row must belong to the table; at() throws if the computed index lies outside the vector.
    return m_values.at(ParameterFieldTable::indexOf(field));
}

const ParameterFields::Value& ParameterFields::operator[](const ParameterFieldEntry& field) const
{
    return m_values.at(ParameterFieldTable::indexOf(field));
}

ParameterFields::Value& ParameterFields::operator[](QStringView widget)
{
    const ParameterFieldEntry* field = ParameterFieldTable::findWidget(widget);
    // qFatal does not return, so the pointer is valid below.
    if (!field)
        qFatal("no parameter field is shown by %s", qPrintable(widget.toString()));
    return (*this)[*field];
}
