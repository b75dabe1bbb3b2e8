#pragma once

#include "ComPort.h"

#include <QString>

// The one wiring of a link to a NUV, used by every front end, test and benchmark: the
// handlers below attached to the port. Opening then purges both queues, so bytes the device
// sent while the link was closed are gone; closing drops RTS, then DTR.
void SetUpNuvLink(ComPort& port);

// A link to the NUV on the named port, wired with SetUpNuvLink: what every transfer opens.
class NuvLink : public ComPort
{
public:
    explicit NuvLink(const QString& portName);
};

// The two handlers: purge both queues after open; RTS off then DTR off before close.
void ComPortAfterOpen(ComPort& port);
void ComPortBeforeClose(ComPort& port);
