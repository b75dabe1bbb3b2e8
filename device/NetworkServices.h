#pragma once

#include "PortName.h"
#include "PortTransport.h"

#include <QStringList>
#include <memory>

// What the program does with network ports, from a part of its own that is loaded the first
// time a network port is used (a shared library beside the program, with Qt Network and
// what that brings). A window that only ever talks to the ports of this machine starts
// without it.
class NetworkServices
{
public:
    // The loaded part. Throws EComPort (OpenFailed) when it cannot be loaded, naming the file
    // and the loader's reason. Safe from any thread; loaded once.
    static const NetworkServices& get();

    // The transport for a network port name (PortName::isNetwork()); null for another name.
    virtual std::unique_ptr<PortTransport> transport(const PortName& name) const = 0;

    // The lock files a connection to this network port takes (NetworkLock): one for an
    // address; for a host name, one per address it resolves to when lookUp is true (within
    // timeoutMs), none when it is false.
    virtual QStringList lockFileNames(const PortName& name, bool lookUp, int timeoutMs) const = 0;

    // The name of the function the shared library exports; it returns its NetworkServices.
    static constexpr const char* EntryName = "nuvNetworkServices";

protected:
    NetworkServices() = default;
    ~NetworkServices() = default;
};
