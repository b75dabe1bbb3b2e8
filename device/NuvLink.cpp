/*
 * Attaches plain functions to a port's open and close hooks, so that a bare ComPort can be wired
 * exactly like a NuvLink.
 */
#include "NuvLink.h"

NuvLink::NuvLink(const QString& portName)
{
    SetUpNuvLink(*this);
    setPort(portName);
}

void SetUpNuvLink(ComPort& port)
{
    port.afterOpen = ComPortAfterOpen;
    port.beforeClose = ComPortBeforeClose;
}

void ComPortAfterOpen(ComPort& port)
{
    port.purge(true, true);
}

void ComPortBeforeClose(ComPort& port)
{
    port.setRts(false);
    port.setDtr(false);
}
