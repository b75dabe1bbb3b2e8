#pragma once

#include "ParameterSet.h"

#include <QString>
#include <QStringList>
#include <array>

// What the window's parameter fields hold, without the widgets: texts, check states and
// the selected output format. Members carry the names of the controls they stand for.
struct ParameterFields
{
    QString Alarm_Edit;
    bool digin_CheckBox = false;
    bool display_light_CheckBox = false;
    int rs232_mode_ComboBox = -1; // selected item, -1 when none is selected
    bool print_date_time_CheckBox = false;
    QString KorrekturX_Edit;
    QString KorrekturY_Edit;
    QString KorrekturZ_Edit;
    QString OffsetX_Edit = QStringLiteral("0");
    QString OffsetY_Edit = QStringLiteral("0");
    QString OffsetZ_Edit = QStringLiteral("0");
    QString data_interval_Edit;
    std::array<QString, KLimitCount> K_Edit; // K0_Edit .. K8_Edit

    bool operator==(const ParameterFields&) const = default;

    // Items of rs232_mode_ComboBox in index order, translated; the index is the byte stored.
    static QStringList rs232ModeItems();
};
