#pragma once

#include <QString>
#include <cstdint>

// The integer text conversions the parameter fields use. They mirror a classic Pascal
// runtime: lenient on input, never failing, so whatever an operator typed becomes bytes.
namespace IntegerText {

// Text to number. Never fails; the result is used even for text that is not a number.
//  - empty text, or text of spaces only, gives 0;
//  - leading spaces are skipped;
//  - a "-" or "+" may follow; after a sign only decimal digits count;
//  - without a sign, "$", "x", "X", "0x" or "0X" starts a hexadecimal number, and up to
//    eight hex digits give the full 32-bit pattern ("$FFFFFFFF" gives -1);
//  - the leading "-" counts only when the digits run to the end of the text;
//  - conversion stops at the first character that is not an acceptable digit, a "-"
//    included, and the result is the value read so far WITHOUT any sign ("-5x" gives 5,
//    "12abc" gives 12, "82000-" gives 82000, "-5-" gives 5).
// Over-long numbers: a digit that would make the magnitude exceed 32 bits (above
// 0xFFFFFFFF) stops the conversion like any unacceptable character, so the result is the
// value of the digits before it, unsigned and without sign ("99999999999" gives 999999999,
// "$123456789" gives 0x12345678). Magnitudes up to 0xFFFFFFFF wrap to the 32-bit two's
// complement pattern, for decimal as for hexadecimal ("4294967295" gives -1).
std::int32_t toInt(const QString& text);

// Number to text: plain decimal, "-" for negatives, no leading zeros or separators.
QString fromInt(std::int64_t value);

} // namespace IntegerText
