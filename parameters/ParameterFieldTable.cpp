#include "ParameterFieldTable.h"

#include "FormBinding.h"
#include "IntegerText.h"

#include <algorithm>
#include <array>

namespace {

using Kind = ParameterFieldEntry::Kind;
namespace Pos = ParameterPos;

template <std::size_t K> QString* kEdit(ParameterFields& f)
{
    return &f.K_Edit[K];
}

template <std::size_t K> constexpr ParameterFieldEntry kLimit(const char* name, const char* meaning)
{
    return {name, Pos::kLimit(K), 2, Kind::Number, "nT", meaning, &kEdit<K>, nullptr};
}

constexpr ParameterFieldEntry number(const char* name, std::size_t position, std::size_t width,
                                     const char* unit, const char* meaning,
                                     QString* (*text)(ParameterFields&))
{
    return {name, position, width, Kind::Number, unit, meaning, text, nullptr};
}

constexpr ParameterFieldEntry flag(const char* name, std::size_t position, const char* meaning,
                                   bool* (*check)(ParameterFields&))
{
    return {name, position, 1, Kind::Flag, "", meaning, nullptr, check};
}

constexpr std::array<ParameterFieldEntry, 21> Table = {{
    number("alarm_k", Pos::Alarm, 1, "", "alarm when this K value is exceeded within 10 minutes",
           [](ParameterFields& f) { return &f.Alarm_Edit; }),
    flag("digital_input", Pos::DigitalInput, "a voltage on the digital input freezes measurement",
         [](ParameterFields& f) { return &f.digin_CheckBox; }),
    flag("display_light", Pos::DisplayLight, "display light on permanently",
         [](ParameterFields& f) { return &f.display_light_CheckBox; }),
    {"rs232_mode", Pos::Rs232Mode, 1, Kind::Choice, "", "RS-232 output format", nullptr, nullptr},
    flag("print_date_time", Pos::PrintDateTime, "date and time stamp with every data packet",
         [](ParameterFields& f) { return &f.print_date_time_CheckBox; }),
    number("correction_x", Pos::CorrectionX, 1, "%", "X-sensor correction factor",
           [](ParameterFields& f) { return &f.KorrekturX_Edit; }),
    number("offset_x", Pos::OffsetX, 4, "nT", "X-sensor offset",
           [](ParameterFields& f) { return &f.OffsetX_Edit; }),
    number("output_interval", Pos::DataInterval, 1, "s", "seconds between data packets",
           [](ParameterFields& f) { return &f.data_interval_Edit; }),
    kLimit<0>("k0", "upper limit of K-index class 0"),
    kLimit<1>("k1", "upper limit of K-index class 1"),
    kLimit<2>("k2", "upper limit of K-index class 2"),
    kLimit<3>("k3", "upper limit of K-index class 3"),
    kLimit<4>("k4", "upper limit of K-index class 4"),
    kLimit<5>("k5", "upper limit of K-index class 5"),
    kLimit<6>("k6", "upper limit of K-index class 6"),
    kLimit<7>("k7", "upper limit of K-index class 7"),
    kLimit<8>("k8", "upper limit of K-index class 8"),
    number("correction_y", Pos::CorrectionY, 1, "%", "Y-sensor correction factor",
           [](ParameterFields& f) { return &f.KorrekturY_Edit; }),
    number("offset_y", Pos::OffsetY, 4, "nT", "Y-sensor offset",
           [](ParameterFields& f) { return &f.OffsetY_Edit; }),
    number("correction_z", Pos::CorrectionZ, 1, "%", "Z-sensor correction factor",
           [](ParameterFields& f) { return &f.KorrekturZ_Edit; }),
    number("offset_z", Pos::OffsetZ, 4, "nT", "Z-sensor offset",
           [](ParameterFields& f) { return &f.OffsetZ_Edit; }),
}};

ParameterFields shown(const ParameterSet& set)
{
    ParameterFields fields;
    ParameterSetToForm(set, fields);
    return fields;
}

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

std::vector<std::size_t> reservedPositions()
{
    std::array<bool, ParameterSetSize> covered{};
    for (const ParameterFieldEntry& e : Table)
        std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(e.position), e.width, true);
    std::vector<std::size_t> reserved;
    for (std::size_t i = 0; i < covered.size(); ++i)
        if (!covered[i])
            reserved.push_back(i);
    return reserved;
}

bool flagValue(const ParameterFieldEntry& field, const ParameterSet& set)
{
    ParameterFields fields = shown(set);
    return field.flag && *field.flag(fields);
}

qint64 numberValue(const ParameterFieldEntry& field, const ParameterSet& set)
{
    switch (field.kind) {
    case Kind::Number: {
        ParameterFields fields = shown(set);
        return IntegerText::toInt(*field.text(fields));
    }
    case Kind::Choice:
        // The window shows no item for a byte above 3, but the byte is what the device has.
        return ParameterEncoding::getByte(set, field.position);
    case Kind::Flag:
        return flagValue(field, set) ? 1 : 0;
    }
    return 0;
}

QString valueText(const ParameterFieldEntry& field, const ParameterSet& set)
{
    switch (field.kind) {
    case Kind::Number: {
        ParameterFields fields = shown(set);
        return *field.text(fields);
    }
    case Kind::Choice:
        return IntegerText::fromInt(numberValue(field, set));
    case Kind::Flag:
        return flagValue(field, set) ? QStringLiteral("on") : QStringLiteral("off");
    }
    return {};
}

SetResult setFromText(const ParameterFieldEntry& field, ParameterSet& set, const QString& text)
{
    ParameterFields fields = shown(set);
    switch (field.kind) {
    case Kind::Number:
        *field.text(fields) = text;
        break;
    case Kind::Flag:
        if (!parseFlag(text, *field.flag(fields)))
            return SetResult::NotAFlag;
        break;
    case Kind::Choice: {
        const QString t = text.trimmed();
        const qsizetype items = ParameterFields::rs232ModeItems().size();
        if (t.size() != 1 || t[0] < u'0' || t[0].unicode() >= u'0' + items)
            return SetResult::NotAChoice;
        fields.rs232_mode_ComboBox = t[0].unicode() - u'0';
        break;
    }
    }
    ParameterSet collected = set;
    FormToParameterSet(fields, collected);
    const auto from = collected.begin() + static_cast<std::ptrdiff_t>(field.position);
    std::copy_n(from, field.width, set.begin() + static_cast<std::ptrdiff_t>(field.position));
    return SetResult::Ok;
}

} // namespace ParameterFieldTable
