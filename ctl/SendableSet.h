#pragma once

#include "ParameterSet.h"

#include <QString>

// What nuvctl checks before it sends a set: the window's field table rules (FieldProblems), so
// a set the NUV cannot take (an all-zero file, a set of other bytes) goes out only with
// --force, as the window sends one only when the operator says so.
namespace SendableSet {

// Empty when the NUV can take set; else what to say of it, one field a line (its name, its
// value and its limits), then what to do. name: the station it was going to.
QString refusal(const ParameterSet& set, const QString& name);

} // namespace SendableSet
