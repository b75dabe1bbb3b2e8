/*
 * Moves values between the raw parameter bytes and the editable field values, walking the field
 * table and letting the kind of each row choose the conversion. A round trip can change bytes:
 * flags and choices outside their known values are normalised when the fields are collected.
 * Defaults go into the fields alone, so a parameter set changes only through FormToParameterSet.
 */
#include "FormBinding.h"

#include "IntegerText.h"
#include "ParameterFieldTable.h"

using Kind = ParameterFieldEntry::Kind;

void ParameterSetToForm(const ParameterSet& set, ParameterFields& fields)
{
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        ParameterFields::Value& value = fields[field];
        switch (field.kind) {
        case Kind::Number:
            value.text = IntegerText::fromInt(ParameterFieldTable::storedNumber(field, set));
            break;
        case Kind::Flag:
            value.checked = ParameterEncoding::getFlag(set, field.position);
            break;
        case Kind::Choice: {
            // A byte past the items selects none.
            const auto item = ParameterEncoding::getByte(set, field.position);
            // With four items a stored 9 gives -1, and collecting the fields again then writes 255
            // in place of the 9.
            value.item = item < field.items.size() ? item : -1;
            break;
        }
        }
    }
}

void FormToParameterSet(const ParameterFields& fields, ParameterSet& set)
{
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        const ParameterFields::Value& value = fields[field];
        switch (field.kind) {
        case Kind::Number:
            // Nothing is refused here: "300" in a one-byte field is stored as 44, its low eight
            // bits.
            ParameterFieldTable::storeNumber(field, set, IntegerText::toInt(value.text));
            break;
        case Kind::Flag:
            // A stored 2 was shown unchecked, so it comes back as 0.
            ParameterEncoding::putFlag(set, field.position, value.checked);
            break;
        case Kind::Choice:
            // No item selected is stored as 255.
            ParameterEncoding::putByte(set, field.position, value.item >= 0 ? value.item : 255);
            break;
        }
    }
}

void SetDefaultFields(ParameterFields& fields)
{
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        ParameterFields::Value& value = fields[field];
        const QString byDefault = QLatin1String(field.byDefault);
        switch (field.kind) {
        case Kind::Number:
            value.text = byDefault;
            break;
        case Kind::Flag:
            // The table keeps defaults as text, so "1" checks the box.
            value.checked = IntegerText::toInt(byDefault) == 1;
            break;
        case Kind::Choice:
            value.item = IntegerText::toInt(byDefault);
            break;
        }
    }
}
