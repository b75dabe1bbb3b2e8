#include "ChangedFields.h"

#include "ParameterFieldTable.h"

#include <array>
#include <cstring>

namespace {

// The name that covers each byte, worked out once: listing a long logbook compares many sets.
struct PositionNames
{
    std::array<int, ParameterSetSize> owner{}; // index into names
    QStringList names;
};

const PositionNames& positionNames()
{
    static const PositionNames table = [] {
        PositionNames t;
        t.owner.fill(-1);
        for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
            for (std::size_t i = 0; i < field.width; ++i)
                t.owner[field.position + i] = int(t.names.size());
            t.names << QString::fromLatin1(field.name);
        }
        for (std::size_t pos = 0; pos < ParameterSetSize; ++pos) {
            if (t.owner[pos] < 0) {
                t.owner[pos] = int(t.names.size());
                t.names << QStringLiteral("reserved %1").arg(pos);
            }
        }
        return t;
    }();
    return table;
}

} // namespace

QStringList changedFields(const ParameterSet& before, const ParameterSet& after)
{
    QStringList changed;
    if (std::memcmp(before.data(), after.data(), ParameterSetSize) == 0)
        return changed;
    const PositionNames& table = positionNames();
    const std::uint8_t* a = before.data();
    const std::uint8_t* b = after.data();
    const int* owner = table.owner.data();
    int last = -1;
    for (std::size_t pos = 0; pos < ParameterSetSize; ++pos) {
        // A field's bytes are neighbours, so a field that differs in several bytes is named once.
        if (a[pos] != b[pos] && owner[pos] != last) {
            last = owner[pos];
            changed << table.names[last];
        }
    }
    return changed;
}

QString fieldValueText(const QString& name, const ParameterSet& set)
{
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        if (name != QLatin1String(field.name))
            continue;
        const QString unit = QString::fromLatin1(field.unit);
        const QString value = ParameterFieldTable::valueText(field, set);
        return unit.isEmpty() ? value : value + u' ' + unit;
    }
    const QString reserved = QStringLiteral("reserved ");
    if (name.startsWith(reserved)) {
        const std::size_t position = name.mid(reserved.size()).toUInt();
        if (position < set.size())
            return QStringLiteral("%1").arg(set[position], 2, 16, QLatin1Char('0'));
    }
    return {};
}
