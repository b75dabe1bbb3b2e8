#pragma once

#include <QString>
#include <QStringView>
#include <vector>

struct ParameterFieldEntry;

// What the window's parameter fields hold, without the widgets: for every field of
// ParameterFieldTable, in the table's order, the text of a number field, the check of a flag
// or the selected item of a choice.
class ParameterFields
{
public:
    struct Value
    {
        QString text;         // Number
        bool checked = false; // Flag
        int item = -1;        // Choice: the selected item, -1 when none is
        bool operator==(const Value&) const = default;
    };

    ParameterFields();

    Value& operator[](const ParameterFieldEntry& field);
    const Value& operator[](const ParameterFieldEntry& field) const;
    // The field whose widget has this object name; the program stops when there is none.
    Value& operator[](QStringView widget);

    bool operator==(const ParameterFields&) const = default;

private:
    std::vector<Value> m_values;
};
