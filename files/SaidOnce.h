#pragma once

#include "Logbook.h"

#include <QString>
#include <atomic>

// What a front end tells the operator about its logbook. A logbook that cannot be written
// is said once per run (status bar, standard error), not after every transfer or for every
// station of a fleet; a damaged logbook set aside is said each time, as each is a new file
// the operator may want to look at. Any thread may ask.
class SaidOnce
{
public:
    // The one of this process, for the front ends.
    static SaidOnce& process();

    // The text to show for status, or an empty text when there is nothing to say (again).
    QString text(const Logbook::Status& status);

private:
    std::atomic_bool m_failureSaid{false};
};
