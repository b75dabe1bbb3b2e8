#include "StationFarm.h"

#include <QString>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

StationFarm::StationFarm(int stations) : m_sets(std::size_t(stations))
{
    for (int i = 0; i < stations; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 16) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (fd >= 0)
                ::close(fd);
            break;
        }
        m_listeners.push_back(fd);
        m_ports.push_back(ntohs(address.sin_port));
    }
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_ports.clear();
    m_thread = std::thread([this] { serve(); });
}

StationFarm::~StationFarm()
{
    m_stop.store(true);
    if (m_wake[1] >= 0 && ::write(m_wake[1], "x", 1) < 0) {
        // The thread sees the flag at its next wake-up anyway.
    }
    m_thread.join();
    for (const int fd : m_listeners)
        ::close(fd);
    for (const int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

QString StationFarm::portName(int station) const
{
    return QStringLiteral("socket://127.0.0.1:%1").arg(tcpPort(station));
}

ParameterSet StationFarm::set(int station) const
{
    const std::lock_guard guard(m_mutex);
    return m_sets[std::size_t(station)];
}

void StationFarm::setSet(int station, const ParameterSet& set)
{
    const std::lock_guard guard(m_mutex);
    m_sets[std::size_t(station)] = set;
}

void StationFarm::take(Connection& c, const char* bytes, qsizetype count)
{
    QByteArray answer;
    for (qsizetype i = 0; i < count; ++i) {
        const auto b = std::uint8_t(bytes[i]);
        if (c.echoLeft > 0) {
            c.written[c.echoAt++] = b;
            answer.append(char(b));
            if (--c.echoLeft == 0) {
                const std::lock_guard guard(m_mutex);
                m_sets[std::size_t(c.station)] = c.written;
            }
            continue;
        }
        c.pending.append(char(b));
        if (c.pending.size() >= 2 && c.pending.endsWith("\xff\x1b")) {
            const auto command = std::uint8_t(c.pending[0]);
            if (command == 0x03 && c.pending.size() == 3) {
                const ParameterSet set = this->set(c.station);
                const QByteArray once(reinterpret_cast<const char*>(set.data()),
                                      qsizetype(set.size()));
                answer += once + once;
            } else if (command == 0x04 && c.pending.size() == 3) {
                c.echoLeft = int(c.written.size());
                c.echoAt = 0;
            }
            c.pending.clear();
        } else if (c.pending.size() > 16) {
            c.pending.clear();
        }
    }
    if (!answer.isEmpty() &&
        ::send(c.fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL) < 0) {
        // The program went; its connection ends at the next poll.
    }
}

void StationFarm::serve()
{
    std::map<int, Connection> open;
    while (!m_stop.load()) {
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        for (const int fd : m_listeners)
            fds.push_back({fd, POLLIN, 0});
        for (const auto& [fd, connection] : open)
            fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), nfds_t(fds.size()), 200) <= 0)
            continue;
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (i <= m_listeners.size()) {
                const int fd = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0)
                    continue;
                open.emplace(fd, Connection{fd, int(i - 1), {}, 0, 0, {}});
                ++m_connections;
                m_mostAtOnce.store(std::max(m_mostAtOnce.load(), int(open.size())));
                continue;
            }
            char buffer[512];
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                take(open.at(fds[i].fd), buffer, n);
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                ::close(fds[i].fd);
                open.erase(fds[i].fd);
            }
        }
    }
    for (const auto& [fd, connection] : open)
        ::close(fd);
}
