#pragma once

#include <QString>

class QLocale;

// Date formats for the date picker. The device's years run from 2000 to 2255, so a two-digit
// year ("15.12.26") would be ambiguous: every year is shown with four digits.
class DateFormat
{
public:
    // The locale's short date format with its year as four digits.
    static QString shortWithFullYear(const QLocale& locale);
};
