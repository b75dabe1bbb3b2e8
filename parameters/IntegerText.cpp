/*
 * Converts between text and integers without ever reporting an error. toInt settles sign and base
 * first, then gathers digits in 64 bits and hands the magnitude to pattern for wrapping to 32
 * bits.
 */
#include "IntegerText.h"

namespace IntegerText {

namespace {

// Returns -1 for a character that is no digit in the base, which ends the loop in toInt.
int digitValue(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (hex && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (hex && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Negates in unsigned arithmetic, where wrapping is defined: 82000 with a minus becomes
// 0xFFFEBFB0, which reads as -82000.
std::int32_t pattern(std::uint64_t magnitude, bool negative)
{
    auto bits = static_cast<std::uint32_t>(magnitude);
    if (negative)
        bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

} // namespace

std::int32_t toInt(const QString& text)
{
    const qsizetype len = text.size();
    qsizetype i = 0;
    while (i < len && text[i] == u' ')
        ++i;

    bool negative = false;
    bool hex = false;
    if (i < len) {
        const QChar c = text[i];
        if (c == u'-' || c == u'+') {
            negative = c == u'-';
            ++i;
        } else if (c == u'$' || c == u'x' || c == u'X') {
            hex = true;
            ++i;
        } else if (c == u'0' && i + 1 < len && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
            hex = true;
            i += 2;
        }
    }

    const unsigned base = hex ? 16 : 10;
    std::uint64_t magnitude = 0;
    for (; i < len; ++i) {
        const int digit = digitValue(text[i], hex);
        if (digit < 0)
            break;
        const std::uint64_t next = magnitude * base + static_cast<unsigned>(digit);
        // The old magnitude fits 32 bits, so this product cannot overflow 64 bits before the test.
        if (next > 0xFFFFFFFFull)
            return pattern(magnitude, false); // too long: stop like at a bad character
        magnitude = next;
    }

    // The sign survives only when nothing but digits followed it.
    return pattern(magnitude, negative && i == len);
}

QString fromInt(std::int64_t value)
{
    return QString::number(value);
}

} // namespace IntegerText
