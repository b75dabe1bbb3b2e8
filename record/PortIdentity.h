#pragma once

#include "Logbook.h"

#include <QString>

class StationBook;

// What a port is, whatever name reached it: the logbook files an entry under the station
// whose port has the same identity, and finds a station's history by it after a rename.
//
// - A port of this PC: "serial://HOST/dev/ttyUSB0", the device with every link followed (a
//   /dev/serial/by-id name and the kernel's name are one), qualified by this PC's host name,
//   as the same device name on another PC of the team is another cable.
// - A network port: "tcp://ADDRESS:PORT", the server's address as looked up (an IPv4 address
//   written as IPv6 is the IPv4 one) and its TCP port; raw TCP and RFC 2217 to one server port
//   are one port. An address of this PC (loopback or one of its interfaces) is named by the
//   host name instead: "tcp://HOST:PORT". A name that cannot be looked up keeps its name.
class PortIdentity
{
public:
    // The identity of port on this PC, now; empty for an empty or invalid name.
    static QString of(const QString& port);
    // The station of book whose port has identity; empty when none has.
    static QString stationOf(const StationBook& book, const QString& identity);
    // For Logbook::setIdentities: a station's name (the station book read at each call, so
    // an edit counts at once) or a port, to its port's identity.
    static Logbook::Identities fromBook();
};
