#pragma once

#include "ParameterFields.h"
#include "ParameterSet.h"

// The one place where field texts become parameter bytes and back, field by field of
// ParameterFieldTable. The window copies texts, checks and the selected index between its
// widgets and ParameterFields only.

// Shows the parameter set in the fields. Values outside a field's limits are shown as
// they are; the limits bind only what the user can enter.
void ParameterSetToForm(const ParameterSet& set, ParameterFields& fields);

// Collects the fields into the parameter set. Reserved positions are left untouched.
void FormToParameterSet(const ParameterFields& fields, ParameterSet& set);

// The factory defaults, put into the fields (the caller collects them afterwards).
void SetDefaultFields(ParameterFields& fields);
