#include "TransferStopped.h"

TransferStopped::TransferStopped() : std::runtime_error("Transfer stopped") {}
