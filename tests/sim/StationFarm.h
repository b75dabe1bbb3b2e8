#pragma once

#include "ParameterSet.h"

#include <QList>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// Many simulated stations, each behind a raw TCP port of its own on 127.0.0.1, all served by
// one thread (for fleets larger than pseudo-terminals and server processes make easy). Each
// answers a parameter read with its set twice and echoes a written set byte by byte, keeping
// it as its new set; clock frames are taken and ignored.
class StationFarm
{
public:
    explicit StationFarm(int stations);
    ~StationFarm();
    StationFarm(const StationFarm&) = delete;
    StationFarm& operator=(const StationFarm&) = delete;

    bool listening() const { return m_ports.size() == m_sets.size(); }
    int size() const { return int(m_sets.size()); }
    quint16 tcpPort(int station) const { return m_ports[std::size_t(station)]; }
    QString portName(int station) const;
    ParameterSet set(int station) const;
    void setSet(int station, const ParameterSet& set);
    // Connections served so far, and the most open at one time.
    int connections() const { return m_connections.load(); }
    int mostAtOnce() const { return m_mostAtOnce.load(); }

private:
    struct Connection
    {
        int fd;
        int station;
        QByteArray pending; // bytes of a frame not yet complete
        int echoLeft = 0;   // bytes of a written set still to come
        std::size_t echoAt = 0;
        ParameterSet written{};
    };
    void serve();
    void take(Connection& connection, const char* bytes, qsizetype count);

    std::vector<int> m_listeners;
    std::vector<quint16> m_ports;
    std::vector<ParameterSet> m_sets;
    mutable std::mutex m_mutex;
    std::atomic_bool m_stop{false};
    std::atomic_int m_connections{0};
    std::atomic_int m_mostAtOnce{0};
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};
