#include "ParameterFields.h"

QStringList ParameterFields::rs232ModeItems()
{
    return {QStringLiteral("Absolute value"), QStringLiteral("Relative value"),
            QStringLiteral("Absolute + relative values"),
            QStringLiteral("Absolute + relative values + K-index")};
}
