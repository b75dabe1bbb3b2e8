/*
 * Picks the what() text from the moment of the stop, kept for nothingSent().
 */
#include "TransferStopped.h"

TransferStopped::TransferStopped(When when)
    : std::runtime_error(when == When::BeforeSending ? "Transfer stopped before anything was sent"
                                                     : "Transfer stopped"),
      m_when(when)
{
}
