#include "ParameterFields.h"

#include <QCoreApplication>

QStringList ParameterFields::rs232ModeItems()
{
    static const char* const items[] = {
        QT_TRANSLATE_NOOP("ParameterFields", "Absolute value"),
        QT_TRANSLATE_NOOP("ParameterFields", "Relative value"),
        QT_TRANSLATE_NOOP("ParameterFields", "Absolute + relative values"),
        QT_TRANSLATE_NOOP("ParameterFields", "Absolute + relative values + K-index"),
    };
    QStringList texts;
    for (const char* item : items)
        texts << QCoreApplication::translate("ParameterFields", item);
    return texts;
}
