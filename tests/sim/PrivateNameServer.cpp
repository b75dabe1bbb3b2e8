/*
 * Runs a callback where DNS lookups can reach only a small UDP server in the same process. A
 * worker thread writes a resolver configuration, moves itself into new namespaces, brings loopback
 * up and binds port 53; only then does it start the answering thread and call body. If a step
 * fails, it returns early and run() reports false.
 */
#include "PrivateNameServer.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

bool PrivateNameServer::run(Behaviour behaviour, const std::function<void()>& body)
{
    const bool answers = behaviour == Behaviour::NoSuchName;
    bool isolated = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        QTemporaryDir dir;
        const QString conf = dir.filePath(QStringLiteral("resolv.conf"));
        {
            QFile file(conf);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write("nameserver 127.0.0.1\noptions timeout:30 attempts:1\n") < 0)
                return;
        }
        // unshare() changes only the calling thread, so the rest of the process keeps its network
        // and mounts. Making the mounts private first keeps the bind over resolv.conf from
        // spreading to the original namespace.
        if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(QFile::encodeName(conf).constData(), "/etc/resolv.conf", nullptr, MS_BIND,
                    nullptr) != 0)
            return;
        const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq loopback{};
        std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
        ::ioctl(control, SIOCGIFFLAGS, &loopback);
        // Loopback is down in a new network namespace; the flags were read first so that the
        // others are kept.
        loopback.ifr_flags = short(loopback.ifr_flags | IFF_UP);
        const bool up = ::ioctl(control, SIOCSIFFLAGS, &loopback) == 0;
        ::close(control);
        const int server = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (!up || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(server);
            return;
        }
        isolated = true;
        std::thread nameServer([server, answers] {
            for (;;) {
                char query[512];
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t n = ::recvfrom(server, query, sizeof query, 0,
                                             reinterpret_cast<sockaddr*>(&from), &length);
                if (n <= 0)
                    return;
                if (!answers || n < 12)
                    continue;
                // The header and the question back, as "no such name" (NXDOMAIN).
                qsizetype end = 12;
                while (end < n && query[end] != 0)
                    end += 1 + std::uint8_t(query[end]);
                end += 1 + 4;
                QByteArray reply(query, std::min<qsizetype>(end, n));
                reply[2] = char(0x81);
                reply[3] = char(0x83);
                // Clears the answer, authority and additional counts, since only the question is
                // sent back.
                for (int i = 6; i < 12; ++i)
                    reply[i] = 0;
                ::sendto(server, reply.constData(), size_t(reply.size()), 0,
                         reinterpret_cast<sockaddr*>(&from), length);
            }
        });
        body();
        ::shutdown(server, SHUT_RDWR);
        ::close(server);
        nameServer.join();
    }));
    worker->start();
    // The worker uses locals of this function by reference, so they must outlive it.
    worker->wait();
    return isolated;
}
