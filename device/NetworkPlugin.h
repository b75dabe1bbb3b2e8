#pragma once

#include "NetworkServices.h"

// The network part's side of NetworkServices: network transports and their lock files. Lives
// in the shared library that holds Qt Network, together with NetworkTransport, NetworkLock,
// HostLookup and TelnetCodec.
class NetworkPlugin final : public NetworkServices
{
public:
    std::unique_ptr<PortTransport> transport(const PortName& name) const override;
    QStringList lockFileNames(const PortName& name, bool lookUp, int timeoutMs) const override;
};
