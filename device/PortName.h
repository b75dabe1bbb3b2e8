#pragma once

#include <QList>
#include <QString>

// What a port name stands for: a port of this machine ("ttyUSB0", "/dev/ttyUSB0") or a
// serial device server on the network, as raw TCP ("socket://HOST:PORT") or as Telnet with
// RFC 2217 ("rfc2217://HOST:PORT"). HOST is a name, an IPv4 address or an IPv6 address in
// brackets. A name that starts like a URL ("word://") is never taken as a file name: it is
// a network port or a usage error.
//
// What differs by kind is decided by switches over every Kind without a default, so a new
// kind fails to compile at each place that has not decided for it yet (docs/ARCHITECTURE.md,
// "A new transport kind").
class PortName
{
public:
    enum class Kind
    {
        Local,
        RawTcp,
        Rfc2217,
        Invalid, // a new kind goes before this one, which stays last
        Last = Invalid
    };
    // Every kind, in order.
    static QList<Kind> kinds();

    explicit PortName(const QString& name);

    Kind kind() const { return m_kind; }
    // Named by host and TCP port (listed by no system, there whenever named).
    static bool isNetwork(Kind kind);
    bool isNetwork() const { return isNetwork(m_kind); }
    bool isValid() const { return m_kind != Kind::Invalid; }

    QString name() const { return m_name; }
    QString host() const { return m_host; } // without brackets
    quint16 tcpPort() const { return m_tcpPort; }
    // HOST:PORT as the name gives it (IPv6 in brackets); empty for a local port.
    QString address() const;
    // Why an invalid name is not one; empty for a valid one.
    QString problem() const { return m_problem; }

    // The name of a network port: socket://HOST:PORT or rfc2217://HOST:PORT (scheme()),
    // brackets around an IPv6 address.
    static QString network(Kind kind, const QString& host, quint16 tcpPort);
    // A host as a network port name takes it: a name, IPv4, or IPv6 (with or without
    // brackets). Empty when it is none of these; else the host without brackets.
    static QString validHost(const QString& host);

    // What a name of this kind starts with, before "://"; empty for a kind without one.
    static QString scheme(Kind kind);

private:
    void parseNetwork(const QString& scheme, const QString& rest);
    void fail(const QString& problem);

    QString m_name;
    Kind m_kind = Kind::Local;
    QString m_host;
    quint16 m_tcpPort = 0;
    QString m_problem;
};
