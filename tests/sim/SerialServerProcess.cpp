#include "SerialServerProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

SerialServerProcess::SerialServerProcess(Kind kind, QString devicePath)
    : SerialServerProcess(kind, std::move(devicePath), Options{})
{
}

SerialServerProcess::SerialServerProcess(Kind kind, QString devicePath, Options options)
    : m_kind(kind), m_devicePath(std::move(devicePath)), m_options(options)
{
}

SerialServerProcess::~SerialServerProcess()
{
    // Asks the process to end and gives it three seconds before killing it; the last wait lets
    // QProcess collect the exit before it is destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString SerialServerProcess::program(Kind kind)
{
    // These directories are searched only if PATH has no match, as the PATH of an ordinary user
    // often lacks the sbin ones.
    const QStringList sbin{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                           QStringLiteral("/sbin")};
    if (kind == Kind::SocatRaw) {
        const QString found = QStandardPaths::findExecutable(QStringLiteral("socat"));
        return found.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("socat"), sbin)
                               : found;
    }
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    return found.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("ser2net"), sbin)
                           : found;
}

QString SerialServerProcess::label(Kind kind)
{
    switch (kind) {
    case Kind::Ser2NetRaw:
        return QStringLiteral("ser2net raw TCP");
    case Kind::Ser2NetRfc2217:
        return QStringLiteral("ser2net telnet(rfc2217)");
    case Kind::SocatRaw:
        return QStringLiteral("socat raw TCP");
    }
    return {};
}

QString SerialServerProcess::label() const
{
    QString text = label(m_kind);
    // The options go only into ser2net's configuration, so they are left out of socat's label.
    // With both switched off, ser2net reads "ser2net raw TCP, no kick, no chardelay".
    if (m_kind == Kind::SocatRaw)
        return text;
    if (!m_options.kickOldUser)
        text += QStringLiteral(", no kick");
    if (!m_options.charDelay)
        text += QStringLiteral(", no chardelay");
    return text;
}

quint16 SerialServerProcess::freePort()
{
    // Listening on port 0 makes the system pick a number; the probe closes on return, which frees
    // it for the server. 0 means that none was found.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool SerialServerProcess::listening(quint16 port)
{
    return listening(QStringLiteral("127.0.0.1"), port, 0);
}

bool SerialServerProcess::listening(const QString& address, quint16 port, qint64 pid)
{
    // A process's table shows the sockets of its own network namespace.
    QFile table(pid > 0 ? QStringLiteral("/proc/%1/net/tcp").arg(pid)
                        : QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // "sl local_address rem_address st ...": 0100007F:PORT in hex (the address in the
    // machine's byte order), state 0A is LISTEN.
    const QHostAddress host(address);
    const quint32 ip = host.toIPv4Address();
    const quint32 stored = (ip >> 24) | ((ip >> 8) & 0xFF00) | ((ip << 8) & 0xFF0000) | (ip << 24);
    const QByteArray local = QByteArray::number(stored, 16).toUpper().rightJustified(8, '0') + ':' +
                             QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A")
            return true;
    }
    return false;
}

QString SerialServerProcess::portName() const
{
    const QString scheme =
        m_kind == Kind::Ser2NetRfc2217 ? QStringLiteral("rfc2217") : QStringLiteral("socket");
    return QStringLiteral("%1://%2:%3").arg(scheme, m_address).arg(m_tcpPort);
}

bool SerialServerProcess::start(QString* error)
{
    const QString path = program(m_kind);
    if (path.isEmpty()) {
        *error = label(m_kind) + QStringLiteral(": not installed");
        return false;
    }
    m_tcpPort = freePort();
    QStringList arguments;
    if (m_kind == Kind::SocatRaw) {
        arguments
            << QStringLiteral("TCP-LISTEN:%1,bind=%2,reuseaddr,fork").arg(m_tcpPort).arg(m_address)
            << QStringLiteral("FILE:%1,raw,echo=0").arg(m_devicePath);
    } else {
        const QString accepter =
            (m_kind == Kind::Ser2NetRfc2217 ? QStringLiteral("telnet(rfc2217),tcp,%1,%2")
                                            : QStringLiteral("tcp,%1,%2"))
                .arg(m_address, QStringLiteral("%1"));
        const QString config =
            QStringLiteral("connection: &nuv\n"
                           "    accepter: %1\n"
                           "    enable: on\n"
                           "    options:\n"
                           "      kickolduser: %3\n"
                           "      chardelay: %4\n"
                           "    connector: serialdev,%2,9600n81,local\n")
                .arg(accepter.arg(m_tcpPort), m_devicePath,
                     m_options.kickOldUser ? QStringLiteral("true") : QStringLiteral("false"),
                     m_options.charDelay ? QStringLiteral("true") : QStringLiteral("false"));
        QFile file(m_dir.filePath(QStringLiteral("ser2net.yaml")));
        if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
            *error = QStringLiteral("cannot write ser2net.yaml");
            return false;
        }
        file.close();
        arguments << QStringLiteral("-n") << QStringLiteral("-d") << QStringLiteral("-c")
                  << file.fileName() << QStringLiteral("-P")
                  << m_dir.filePath(QStringLiteral("ser2net.pid"));
    }
    // ser2net's complaint about mdns is harmless; keep the test's output clean.
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("stderr.txt")));
    if (m_netns.isEmpty()) {
        m_process.start(path, arguments);
    } else {
        // ip execs the server in the namespace: the process is the server itself.
        m_process.start(QStringLiteral("ip"), QStringList{QStringLiteral("netns"),
                                                          QStringLiteral("exec"), m_netns, path} +
                                                  arguments);
    }
    if (!m_process.waitForStarted(5000)) {
        *error = label(m_kind) + QStringLiteral(": ") + m_process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(10000);
    while (!listening(m_address, m_tcpPort, m_netns.isEmpty() ? 0 : m_process.processId())) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
            QFile log(m_dir.filePath(QStringLiteral("stderr.txt")));
            log.open(QIODevice::ReadOnly);
            *error = label(m_kind) + QStringLiteral(" did not listen: ") +
                     QString::fromLocal8Bit(log.readAll());
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}
