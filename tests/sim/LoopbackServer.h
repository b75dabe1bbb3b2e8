#pragma once

#include <QtGlobal>
#include <functional>
#include <thread>

// A TCP server on 127.0.0.1, on a port the system chooses, that serves one client at a time
// on a thread of its own until it is destroyed. The servers of the tests build on it; its
// owner keeps it as its last member, so the thread has ended before anything serve uses goes.
class LoopbackServer
{
public:
    // serve: runs on the server's thread for each client, which is closed afterwards; it
    // should return once wakeFd() becomes readable (poll it beside the client). Listens at
    // once; serves from start() on, which the owner calls once it holds the server.
    explicit LoopbackServer(std::function<void(int client)> serve);
    void start();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    quint16 port() const { return m_port; }
    // Readable once the server is to stop.
    int wakeFd() const { return m_wake[0]; }

private:
    void run();

    std::function<void(int)> m_serve;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    std::thread m_thread;
};
