#pragma once

#include "DeviceLock.h"
#include "PortTransport.h"

#include <QString>
#include <memory>

class QSerialPort;

// A serial port of this machine, over QSerialPort.
class LocalTransport : public PortTransport
{
public:
    explicit LocalTransport(QString port);
    // Defined in the .cpp, where QSerialPort is complete, as unique_ptr needs.
    ~LocalTransport() override;

    void open(const StopCheck& stop) override;
    void close() override;
    bool isOpen() const override;
    int switchLine(Line line, bool on) override;
    int write(const std::uint8_t* data, int count) override;
    int takeReceived(std::uint8_t* data, int count) override;
    void awaitInput(const QDeadlineTimer& deadline) override;
    bool inputWaiting() override;
    void purge(bool input, bool output, const StopCheck& stop) override;

private:
    QString m_port;
    std::unique_ptr<QSerialPort> m_serial;
    DeviceLock::Hold m_held;
};
