#pragma once

#include "ParameterSet.h"

#include <QStringList>

// The names of the fields whose bytes differ between two sets, in the order of their
// positions: the stable field names of the command line, and "reserved N" for a position no
// field covers. The logbook's one use of the field table.
QStringList changedFields(const ParameterSet& before, const ParameterSet& after);

// The value of a field named as changedFields names it, with its unit ("257 nT"); a reserved
// position as two hex digits.
QString fieldValueText(const QString& name, const ParameterSet& set);
