#pragma once

#include <QDate>

// The dates the device can hold: its year byte is the year minus 2000, modulo 256, so a year
// outside 2000 to 2255 would be stored as another one (1999 as 2255).
namespace DeviceDates {

inline QDate first()
{
    return {2000, 1, 1};
}

inline QDate last()
{
    return {2255, 12, 31};
}

inline bool holds(QDate date)
{
    return date >= first() && date <= last();
}

} // namespace DeviceDates
