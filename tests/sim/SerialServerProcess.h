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

    // kickOldUser: ser2net's option; with it a new client takes the port over, without it a
    // second client is refused.
    SerialServerProcess(Kind kind, QString devicePath, bool kickOldUser = true);
    ~SerialServerProcess();
    SerialServerProcess(const SerialServerProcess&) = delete;
    SerialServerProcess& operator=(const SerialServerProcess&) = delete;

    // The program's path, empty when it is not installed.
    static QString program(Kind kind);
    static QString label(Kind kind);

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

private:
    Kind m_kind;
    QString m_devicePath;
    bool m_kickOldUser;
    quint16 m_tcpPort = 0;
    QTemporaryDir m_dir;
    QProcess m_process;
};
