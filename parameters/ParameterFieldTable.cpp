/*
 * Holds the table of parameter fields and the operations that read its rows: lookup, number
 * access, display text, limits and setting from text. The small builder functions fill in the
 * columns a kind does not use, and later code relies on those zeros to tell limited from free
 * fields. setFromText validates before it stores, taking its limits from range, so a refused text
 * leaves the set as it was. The rows are constant and live as long as the program, which lets
 * callers keep pointers and references to them.
 */
#include "ParameterFieldTable.h"

#include "IntegerText.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <limits>

namespace {

using Kind = ParameterFieldEntry::Kind;

// The order is part of the stored format, because an item's index is the byte written. The
// translation context must match the one items() looks up.
constexpr const char* Rs232ModeItems[] = {
    QT_TRANSLATE_NOOP("ParameterFields", "Absolute value"),
    QT_TRANSLATE_NOOP("ParameterFields", "Relative value"),
    QT_TRANSLATE_NOOP("ParameterFields", "Absolute + relative values"),
    QT_TRANSLATE_NOOP("ParameterFields", "Absolute + relative values + K-index"),
};

// A spin field: a number within limits, stepped by its arrows.
constexpr ParameterFieldEntry spin(const char* name, std::size_t position, const char* unit,
                                   int minimum, int maximum, const char* byDefault,
                                   const char* widget)
{
    // The typing limit of 0 is not consulted for a spin field, since range() returns its non-zero
    // limits first.
    return {name, position, 1, Kind::Number, unit, minimum, maximum, 0, byDefault, {}, widget};
}

// A text field: any text, converted as the window converts it.
constexpr ParameterFieldEntry text(const char* name, std::size_t position, std::size_t width,
                                   const char* unit, int typingLimit, const char* byDefault,
                                   const char* widget)
{
    // Minimum and maximum both 0 make range() work out the limits from the width and the typing
    // limit.
    return {name, position, width, Kind::Number, unit, 0, 0, typingLimit, byDefault, {}, widget};
}

// A K-index class limit: two bytes from position 20 on, K0 to K2 taking three typed
// characters and K3 to K8 four.
constexpr ParameterFieldEntry kLimit(std::size_t k, const char* name, const char* byDefault,
                                     const char* widget)
{
    // K8 lands on positions 36 and 37, directly before correction_y at 38.
    return text(name, 20 + 2 * k, 2, "nT", k < 3 ? 3 : 4, byDefault, widget);
}

constexpr ParameterFieldEntry flag(const char* name, std::size_t position, const char* byDefault,
                                   const char* widget)
{
    return {name, position, 1, Kind::Flag, "", 0, 0, 0, byDefault, {}, widget};
}

// The span does not own the items, so they must outlive the table, as the static array does.
constexpr ParameterFieldEntry choice(const char* name, std::size_t position,
                                     std::span<const char* const> items, const char* byDefault,
                                     const char* widget)
{
    return {name, position, 1, Kind::Choice, "", 0, 0, 0, byDefault, items, widget};
}

// Every field once, in the order of its position. Y and Z take the same defaults as X.
constexpr std::array Table = {
    spin("alarm_k", 4, "", 1, 9, "4", "Alarm_Edit"),
    flag("digital_input", 5, "0", "digin_CheckBox"),
    flag("display_light", 7, "1", "display_light_CheckBox"),
    choice("rs232_mode", 8, Rs232ModeItems, "0", "rs232_mode_ComboBox"),
    flag("print_date_time", 9, "1", "print_date_time_CheckBox"),
    spin("correction_x", 10, "%", 1, 255, "100", "KorrekturX_Edit"),
    text("offset_x", 11, 4, "nT", 0, "-82000", "OffsetX_Edit"),
    spin("output_interval", 18, "s", 1, 120, "10", "data_interval_Edit"),
    kLimit(0, "k0", "10", "K0_Edit"),
    kLimit(1, "k1", "15", "K1_Edit"),
    kLimit(2, "k2", "25", "K2_Edit"),
    kLimit(3, "k3", "50", "K3_Edit"),
    kLimit(4, "k4", "90", "K4_Edit"),
    kLimit(5, "k5", "152", "K5_Edit"),
    kLimit(6, "k6", "225", "K6_Edit"),
    kLimit(7, "k7", "370", "K7_Edit"),
    kLimit(8, "k8", "600", "K8_Edit"),
    spin("correction_y", 38, "%", 1, 255, "100", "KorrekturY_Edit"),
    text("offset_y", 39, 4, "nT", 0, "-82000", "OffsetY_Edit"),
    spin("correction_z", 45, "%", 1, 255, "100", "KorrekturZ_Edit"),
    text("offset_z", 46, 4, "nT", 0, "-82000", "OffsetZ_Edit"),
};

// Ignores case and surrounding spaces. On failure it returns false and leaves the output
// untouched.
bool parseFlag(const QString& text, bool& on)
{
    const QString t = text.trimmed().toLower();
    if (t == u"on" || t == u"1" || t == u"true" || t == u"yes") {
        on = true;
        return true;
    }
    if (t == u"off" || t == u"0" || t == u"false" || t == u"no") {
        on = false;
        return true;
    }
    return false;
}

// A whole decimal number, a sign allowed, ASCII digits only, nothing around it. Numbers too
// long for 64 bits are refused like any other text no field takes.
bool exactNumber(const QString& text, qint64& value)
{
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        i = 1;
    // Refuses empty text and a lone sign. Eighteen digits stay below 10^18, so the sum below
    // cannot overflow 64 bits; leading zeros count towards the eighteen.
    if (i == text.size() || text.size() - i > 18)
        return false;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c - u'0');
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

namespace ParameterFieldTable {

std::span<const ParameterFieldEntry> entries()
{
    return Table;
}

const ParameterFieldEntry* find(QStringView name)
{
    const auto it = std::find_if(Table.begin(), Table.end(), [&](const ParameterFieldEntry& e) {
        return name == QLatin1String(e.name);
    });
    return it == Table.end() ? nullptr : &*it;
}

const ParameterFieldEntry* findWidget(QStringView objectName)
{
    const auto it = std::find_if(Table.begin(), Table.end(), [&](const ParameterFieldEntry& e) {
        return objectName == QLatin1String(e.widget);
    });
    return it == Table.end() ? nullptr : &*it;
}

// Works by pointer distance, so the argument must be a row of the table itself, as entries() and
// find() give it. A copy of a row would yield a meaningless index.
std::size_t indexOf(const ParameterFieldEntry& field)
{
    return static_cast<std::size_t>(&field - Table.data());
}

std::vector<std::size_t> reservedPositions()
{
    // Marks the bytes of each row, then collects what stays unmarked, for example position 6
    // between digital_input and display_light. fill_n checks no bounds, so a row must end within
    // ParameterSetSize.
    std::array<bool, ParameterSetSize> covered{};
    for (const ParameterFieldEntry& e : Table)
        std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(e.position), e.width, true);
    std::vector<std::size_t> reserved;
    for (std::size_t i = 0; i < covered.size(); ++i)
        if (!covered[i])
            reserved.push_back(i);
    return reserved;
}

QStringList items(const ParameterFieldEntry& field)
{
    QStringList texts;
    for (const char* item : field.items)
        texts << QCoreApplication::translate("ParameterFields", item);
    return texts;
}

std::int32_t storedNumber(const ParameterFieldEntry& field, const ParameterSet& set)
{
    using namespace ParameterEncoding;
    // The width alone decides signedness: two bytes of 0xFF read as 65535, four as -1.
    switch (field.width) {
    case 4:
        return getInt32(set, field.position);
    case 2:
        return getUInt16(set, field.position);
    default:
        return getByte(set, field.position);
    }
}

void storeNumber(const ParameterFieldEntry& field, ParameterSet& set, std::int32_t value)
{
    using namespace ParameterEncoding;
    // Must mirror the widths in storedNumber, or a value would not read back. 70000 in two bytes
    // is stored as 4464.
    switch (field.width) {
    case 4:
        putInt32(set, field.position, value);
        break;
    case 2:
        putUInt16(set, field.position, value);
        break;
    default:
        putByte(set, field.position, value);
        break;
    }
}

bool flagValue(const ParameterFieldEntry& field, const ParameterSet& set)
{
    // The kind is tested first, so a number field that happens to hold 1 is not taken for a flag.
    return field.kind == Kind::Flag && ParameterEncoding::getFlag(set, field.position);
}

qint64 numberValue(const ParameterFieldEntry& field, const ParameterSet& set)
{
    switch (field.kind) {
    case Kind::Number:
        return storedNumber(field, set);
    case Kind::Choice:
        // The window shows no item for a byte past its items, but the byte is what the
        // device has.
        return ParameterEncoding::getByte(set, field.position);
    case Kind::Flag:
        return flagValue(field, set) ? 1 : 0;
    }
    // Reached only if kind holds none of the enumerators.
    return 0;
}

QString valueText(const ParameterFieldEntry& field, const ParameterSet& set)
{
    if (field.kind == Kind::Flag)
        return flagValue(field, set) ? QStringLiteral("on") : QStringLiteral("off");
    // Choices come through here too, so an unknown byte such as 9 is printed as 9.
    return IntegerText::fromInt(numberValue(field, set));
}

Range range(const ParameterFieldEntry& field)
{
    switch (field.kind) {
    case Kind::Flag:
        return {0, 1};
    case Kind::Choice:
        // Four items give 0 to 3.
        return {0, qint64(field.items.size()) - 1};
    case Kind::Number:
        break;
    }
    // A single non-zero limit is enough to count as a spin field, so a row limited to exactly 0 to
    // 0 would be treated as free text.
    if (field.minimum != 0 || field.maximum != 0)
        return {field.minimum, field.maximum};
    // What the bytes hold: unsigned up to two bytes, signed with four.
    const Range bytes = field.width == 4 ? Range{std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()}
                                         : Range{0, (qint64(1) << (8 * field.width)) - 1};
    // The offsets have no typing limit and so take the full signed 32-bit range.
    if (field.typingLimit <= 0)
        return bytes;
    // Digits only: a sign takes a character of the limit and a negative number does not
    // survive unsigned bytes.
    qint64 typed = 1;
    // Three characters give 1000 and so a maximum of 999; four give 9999, still below the 65535
    // that two bytes hold.
    for (int i = 0; i < field.typingLimit; ++i)
        typed *= 10;
    return {0, std::min(typed - 1, bytes.maximum)};
}

SetResult setFromText(const ParameterFieldEntry& field, ParameterSet& set, const QString& text,
                      Conversion conversion)
{
    switch (field.kind) {
    case Kind::Number:
        if (conversion == Conversion::Lenient) {
            // The range is not consulted on this path, so 300 for alarm_k is stored as 44.
            storeNumber(field, set, IntegerText::toInt(text));
        } else {
            qint64 value = 0;
            const Range limits = range(field);
            // The number is parsed before the limits are compared, because value is still 0 when
            // parsing fails. Passing the limits also makes the narrowing below lossless, as they
            // lie within 32 bits.
            if (!exactNumber(text, value) || value < limits.minimum || value > limits.maximum)
                return SetResult::NotInRange;
            storeNumber(field, set, static_cast<std::int32_t>(value));
        }
        break;
    case Kind::Flag: {
        bool on = false;
        if (!parseFlag(text, on))
            return SetResult::NotAFlag;
        ParameterEncoding::putFlag(set, field.position, on);
        break;
    }
    case Kind::Choice: {
        const QString t = text.trimmed();
        const auto count = static_cast<char16_t>(field.items.size());
        // The length test comes first so that t[0] exists. With four items "3" passes and "4" is
        // refused, as are "03" and "+1".
        if (t.size() != 1 || t[0] < u'0' || t[0].unicode() >= u'0' + count)
            return SetResult::NotAChoice;
        ParameterEncoding::putByte(set, field.position, t[0].unicode() - u'0');
        break;
    }
    }
    return SetResult::Ok;
}

} // namespace ParameterFieldTable
