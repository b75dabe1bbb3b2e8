#pragma once

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

// What the kernel says of this PC's clock (adjtimex/ntp_adjtime, no privileges needed):
// whether a time service keeps it synchronised, and how far off it may be. A station's clock
// set from a PC clock that has drifted stamps every value the station records with that
// error, so both front ends look before they take the time from the PC. A time the operator
// gives (the window's pickers, nuvctl clock --at) is never questioned.
struct PcClockState
{
    Q_DECLARE_TR_FUNCTIONS(PcClockState)

public:
    // The largest estimated error still taken as right.
    static constexpr qint64 MaxErrorUs = 100'000;

    bool readable = true;     // the kernel answered
    bool synchronised = true; // no STA_UNSYNC
    qint64 estimatedErrorUs = 0;
    QString failure; // why the kernel did not answer

    // Synchronised, within MaxErrorUs, and readable.
    bool right() const;
    // Why the clock is not to be trusted, in a sentence that names the estimated error;
    // empty when it is right.
    QString problem() const;
    // "16 s", "250 ms", "40 µs".
    static QString duration(qint64 microseconds);

    // The kernel's view, now.
    static PcClockState ofKernel();
};
