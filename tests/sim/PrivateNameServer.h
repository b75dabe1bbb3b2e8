#pragma once

#include <functional>

// A name server of our own for lookups that must not leave the machine: body runs on a thread
// of its own inside a network namespace that has only loopback, and a mount namespace where
// /etc/resolv.conf names a name server on 127.0.0.1 (glibc told to wait up to 30 s for it).
// The server answers every question "no such name", or reads and never answers.
class PrivateNameServer
{
public:
    enum class Behaviour
    {
        NoSuchName,
        Silent
    };

    // False when the system does not let us (not root, or no namespaces): body did not run.
    static bool run(Behaviour behaviour, const std::function<void()>& body);
};
