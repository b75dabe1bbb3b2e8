#include "ShownText.h"

QString ShownText::sentence(const QString& text)
{
    QString shown = text.trimmed();
    if (shown.isEmpty())
        return shown;
    shown[0] = shown[0].toUpper();
    static const QString ends = QStringLiteral(".!?…");
    if (!ends.contains(shown.back()))
        shown += u'.';
    return shown;
}
