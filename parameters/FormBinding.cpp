#include "FormBinding.h"

#include "IntegerText.h"

using namespace ParameterEncoding;
namespace Pos = ParameterPos;

void ParameterSetToForm(const ParameterSet& set, ParameterFields& f)
{
    f.Alarm_Edit = IntegerText::fromInt(getByte(set, Pos::Alarm));
    f.digin_CheckBox = getFlag(set, Pos::DigitalInput);
    f.display_light_CheckBox = getFlag(set, Pos::DisplayLight);
    const int mode = getByte(set, Pos::Rs232Mode);
    f.rs232_mode_ComboBox = mode < ParameterFields::rs232ModeItems().size() ? mode : -1;
    f.print_date_time_CheckBox = getFlag(set, Pos::PrintDateTime);
    f.KorrekturX_Edit = IntegerText::fromInt(getByte(set, Pos::CorrectionX));
    f.KorrekturY_Edit = IntegerText::fromInt(getByte(set, Pos::CorrectionY));
    f.KorrekturZ_Edit = IntegerText::fromInt(getByte(set, Pos::CorrectionZ));
    f.OffsetX_Edit = IntegerText::fromInt(getInt32(set, Pos::OffsetX));
    f.OffsetY_Edit = IntegerText::fromInt(getInt32(set, Pos::OffsetY));
    f.OffsetZ_Edit = IntegerText::fromInt(getInt32(set, Pos::OffsetZ));
    f.data_interval_Edit = IntegerText::fromInt(getByte(set, Pos::DataInterval));
    for (std::size_t k = 0; k < KLimitCount; ++k)
        f.K_Edit[k] = IntegerText::fromInt(getUInt16(set, Pos::kLimit(k)));
}

void FormToParameterSet(const ParameterFields& f, ParameterSet& set)
{
    using IntegerText::toInt;
    putByte(set, Pos::Alarm, toInt(f.Alarm_Edit));
    putFlag(set, Pos::DigitalInput, f.digin_CheckBox);
    putFlag(set, Pos::DisplayLight, f.display_light_CheckBox);
    putFlag(set, Pos::PrintDateTime, f.print_date_time_CheckBox);
    putByte(set, Pos::Rs232Mode, f.rs232_mode_ComboBox >= 0 ? f.rs232_mode_ComboBox : 255);
    putByte(set, Pos::CorrectionX, toInt(f.KorrekturX_Edit));
    putByte(set, Pos::CorrectionY, toInt(f.KorrekturY_Edit));
    putByte(set, Pos::CorrectionZ, toInt(f.KorrekturZ_Edit));
    putInt32(set, Pos::OffsetX, toInt(f.OffsetX_Edit));
    putInt32(set, Pos::OffsetY, toInt(f.OffsetY_Edit));
    putInt32(set, Pos::OffsetZ, toInt(f.OffsetZ_Edit));
    putByte(set, Pos::DataInterval, toInt(f.data_interval_Edit));
    for (std::size_t k = 0; k < KLimitCount; ++k)
        putUInt16(set, Pos::kLimit(k), toInt(f.K_Edit[k]));
}

void SetDefaultFields(ParameterFields& f)
{
    f.Alarm_Edit = QStringLiteral("4");
    f.digin_CheckBox = false;
    f.display_light_CheckBox = true;
    f.print_date_time_CheckBox = true;
    f.rs232_mode_ComboBox = 0;
    f.KorrekturX_Edit = f.KorrekturY_Edit = f.KorrekturZ_Edit = QStringLiteral("100");
    f.OffsetX_Edit = f.OffsetY_Edit = f.OffsetZ_Edit = QStringLiteral("-82000");
    f.data_interval_Edit = QStringLiteral("10");
    f.K_Edit = {QStringLiteral("10"),  QStringLiteral("15"),  QStringLiteral("25"),
                QStringLiteral("50"),  QStringLiteral("90"),  QStringLiteral("152"),
                QStringLiteral("225"), QStringLiteral("370"), QStringLiteral("600")};
}
