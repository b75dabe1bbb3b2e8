#include "LogEntry.h"

#include <QUuid>

namespace {

// Days since 1970-01-01 to year, month, day in the proleptic Gregorian calendar (H. Hinnant's
// civil_from_days): the listing of a long logbook formats a time for every entry.
void civilFromDays(qint64 days, qint64& year, int& month, int& day)
{
    // Counts from 0000-03-01, so a leap day is the last day of its year.
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    // Index 0 is March; 10 and 11 are January and February of the next calendar year.
    month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

void put(char16_t*& out, qint64 value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    out += digits;
}

} // namespace

QString LogEntry::timeText() const
{
    constexpr qint64 DayMs = 86400000;
    qint64 days = timeMs / DayMs;
    qint64 ms = timeMs % DayMs;
    // Division rounds toward zero, so -1 ms is corrected to day -1 and 86399999 ms.
    if (ms < 0) {
        ms += DayMs;
        --days;
    }
    qint64 year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(days, year, month, day);
    if (year < 0 || year > 9999)
        return time().toString(Qt::ISODateWithMs);
    // Exactly 24 characters are written, without a terminator.
    char16_t text[24];
    char16_t* out = text;
    put(out, year, 4);
    *out++ = u'-';
    put(out, month, 2);
    *out++ = u'-';
    put(out, day, 2);
    *out++ = u'T';
    put(out, ms / 3600000, 2);
    *out++ = u':';
    put(out, ms / 60000 % 60, 2);
    *out++ = u':';
    put(out, ms / 1000 % 60, 2);
    *out++ = u'.';
    put(out, ms % 1000, 3);
    *out++ = u'Z';
    return QString(reinterpret_cast<const QChar*>(text), out - text);
}

QString LogEntry::newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
