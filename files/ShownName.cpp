/*
 * Copies a name one UTF-16 unit at a time and writes control and direction characters as visible
 * escapes.
 */
#include "ShownName.h"

namespace ShownName {

namespace {

bool turnsDirection(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

bool isControl(char16_t c)
{
    // C0, DEL and C1, and the line and paragraph separators, which break a line as well.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

} // namespace

QString of(const QString& name)
{
    QString shown;
    shown.reserve(name.size());
    // Going by single units is enough: surrogates lie in none of the tested ranges, so a character
    // beyond U+FFFF passes through as its two halves.
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if (!isControl(c) && !turnsDirection(c)) {
            shown += qc;
            continue;
        }
        switch (c) {
        case u'\n':
            shown += QStringLiteral("\\n");
            break;
        case u'\t':
            shown += QStringLiteral("\\t");
            break;
        case u'\r':
            shown += QStringLiteral("\\r");
            break;
        default:
            shown += QStringLiteral("\\u") +
                     QString::number(int(c), 16).rightJustified(4, u'0').toUpper();
        }
    }
    return shown;
}

} // namespace ShownName
