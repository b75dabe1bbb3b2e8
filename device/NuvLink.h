#pragma once

class ComPort;

// The one wiring of a link to a NUV, used by every front end, test and benchmark: the
// handlers below attached to the port. Opening then purges both queues, so bytes the device
// sent while the link was closed are gone; closing drops RTS, then DTR.
void SetUpNuvLink(ComPort& port);

// The two handlers: purge both queues after open; RTS off then DTR off before close.
void ComPortAfterOpen(ComPort& port);
void ComPortBeforeClose(ComPort& port);
