#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real serial device server, started for a test on 127.0.0.1 in front of a port (the
// simulated device's pseudo-terminal): ser2net as raw TCP or as telnet(rfc2217), or socat as
// raw TCP. Stopped when destroyed.
class SerialServerProcess
{
public:
    enum class Kind
    {
        Ser2NetRaw,
        Ser2NetRfc2217,
        SocatRaw
    };

    // ser2net's options: kickolduser (a new client takes the port over; without it a second
    // client is refused) and chardelay (bytes from the device are gathered for up to some
    // character times before they are sent on; without it each goes at once).
    struct Options
    {
        bool kickOldUser = true;
        bool charDelay = true;
    };

    SerialServerProcess(Kind kind, QString devicePath);
    SerialServerProcess(Kind kind, QString devicePath, Options options);
    ~SerialServerProcess();
    SerialServerProcess(const SerialServerProcess&) = delete;
    SerialServerProcess& operator=(const SerialServerProcess&) = delete;

    // The program's path, empty when it is not installed.
    static QString program(Kind kind);
    static QString label(Kind kind);
    // The label with the options that differ from ser2net's defaults.
    QString label() const;

    // Runs in the network namespace netns (ip netns), listening on address there, instead of
    // on this one's loopback. Before start().
    void placeIn(const QString& netns, const QString& address)
    {
        m_netns = netns;
        m_address = address;
    }

    // Starts on a free loopback port and waits until it listens; false with the reason.
    bool start(QString* error);
    quint16 tcpPort() const { return m_tcpPort; }
    // socket://127.0.0.1:P or rfc2217://127.0.0.1:P.
    QString portName() const;

    // A TCP port on 127.0.0.1 that nothing listens on right now.
    static quint16 freePort();
    // Whether something listens on 127.0.0.1:port (read from the kernel's table, without
    // connecting).
    static bool listening(quint16 port);
    // The same for the address and namespace of the process pid (0: this process).
    static bool listening(const QString& address, quint16 port, qint64 pid);

private:
    Kind m_kind;
    QString m_devicePath;
    Options m_options;
    quint16 m_tcpPort = 0;
    QString m_netns;
    QString m_address = QStringLiteral("127.0.0.1");
    QTemporaryDir m_dir;
    QProcess m_process;
};
