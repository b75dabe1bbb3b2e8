/*
 * Turns a parameter set into aligned text, a JSON object or a list of differences, taking the
 * layout of the bytes from ParameterFieldTable. Text and differences both format fields through
 * displayValue, so a value reads the same in either, while JSON takes the typed values straight
 * from the table. Reserved positions are reported next to the fields, so bytes without a field
 * name show up too. Nothing is kept between calls.
 */
#include "ParameterReport.h"

#include "ParameterFieldTable.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <algorithm>

namespace ParameterReport {

namespace {

using Kind = ParameterFieldEntry::Kind;
constexpr int NameWidth = 16;

QString hexByte(std::uint8_t byte)
{
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

bool sameBytes(const ParameterFieldEntry& field, const ParameterSet& a, const ParameterSet& b)
{
    const auto from = static_cast<std::ptrdiff_t>(field.position);
    // Covers the field's full width, so a change in any byte of a multi-byte value counts.
    return std::equal(a.begin() + from, a.begin() + from + static_cast<std::ptrdiff_t>(field.width),
                      b.begin() + from);
}

QString line(const QString& name, const QString& value)
{
    // leftJustified pads but does not cut: a name longer than NameWidth stays whole and pushes its
    // value to the right.
    return name.leftJustified(NameWidth) + QLatin1Char(' ') + value + QLatin1Char('\n');
}

} // namespace

QString displayValue(const ParameterFieldEntry& field, const ParameterSet& set)
{
    QString value = ParameterFieldTable::valueText(field, set);
    // Only the first byte is looked at; the flag and choice notes below depend on it.
    const std::uint8_t byte = set[field.position];
    if (field.kind == Kind::Flag && byte > 1)
        value += QStringLiteral(" (%1)").arg(
            QCoreApplication::translate("ParameterReport", "byte %1").arg(hexByte(byte)));
    if (field.kind == Kind::Choice) {
        const QStringList items = ParameterFieldTable::items(field);
        // The bound check must come before the lookup, as the byte comes from the set and may
        // exceed the list: with 3 items, byte 3 gives "no such format".
        value += byte < items.size() ? QStringLiteral(" (%1)").arg(items[byte])
                                     : QStringLiteral(" (%1)").arg(QCoreApplication::translate(
                                           "ParameterReport", "no such format"));
    }
    if (*field.unit)
        value += QLatin1Char(' ') + QLatin1String(field.unit);
    return value;
}

QString text(const ParameterSet& set)
{
    const auto fields = ParameterFieldTable::entries();
    const std::vector<std::size_t> reserved = ParameterFieldTable::reservedPositions();
    QString out;
    auto field = fields.begin();
    auto res = reserved.begin();
    while (field != fields.end() || res != reserved.end()) {
        // Merges two lists by position, which relies on both being in ascending order. Once one
        // list is used up, the other supplies the remaining lines.
        if (res == reserved.end() || (field != fields.end() && field->position < *res)) {
            out += line(QLatin1String(field->name), displayValue(*field, set));
            ++field;
            continue;
        }
        // A run of neighbouring reserved positions shares one line.
        const std::size_t first = *res;
        QStringList bytes;
        std::size_t last = first;
        // The first pass compares with first itself, so at least one position is consumed and the
        // outer loop advances. Positions 5, 6, 9 give "reserved 5-6", then 9 starts a new line.
        for (; res != reserved.end() && *res == last + (bytes.isEmpty() ? 0 : 1); ++res) {
            last = *res;
            bytes << hexByte(set[last]);
        }
        const QString name = first == last ? QStringLiteral("reserved %1").arg(first)
                                           : QStringLiteral("reserved %1-%2").arg(first).arg(last);
        out += line(name, bytes.join(QLatin1Char(' ')));
    }
    return out;
}

QJsonObject json(const ParameterSet& set)
{
    QJsonObject object;
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        const QString key = QLatin1String(field.name);
        if (field.kind == Kind::Flag)
            object.insert(key, ParameterFieldTable::flagValue(field, set));
        else
            object.insert(key, ParameterFieldTable::numberValue(field, set));
    }
    QJsonArray reserved;
    // One object per position; runs are not merged here as they are in text().
    for (std::size_t pos : ParameterFieldTable::reservedPositions())
        reserved.append(QJsonObject{{QLatin1String(PositionKey), qint64(pos)},
                                    {QLatin1String(ByteKey), hexByte(set[pos])}});
    object.insert(QLatin1String(ReservedKey), reserved);
    return object;
}

QStringList differences(const ParameterSet& a, const ParameterSet& b)
{
    QStringList lines;
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        // Compares bytes, not displayed text, so the result does not depend on how values are
        // formatted.
        if (!sameBytes(field, a, b))
            lines << QStringLiteral("%1: %2 -> %3")
                         .arg(QLatin1String(field.name), displayValue(field, a),
                              displayValue(field, b));
    }
    for (std::size_t pos : ParameterFieldTable::reservedPositions()) {
        if (a[pos] != b[pos])
            lines << QStringLiteral("reserved %1: %2 -> %3")
                         .arg(pos)
                         .arg(hexByte(a[pos]), hexByte(b[pos]));
    }
    return lines;
}

} // namespace ParameterReport
