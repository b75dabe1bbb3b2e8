#pragma once

#include <QComboBox>
#include <QStringList>

class ComPort;

// The port selector: a drop-down list (no typing) of the serial ports, tied to a ComPort.
// Choosing an entry sets the port name at once; nothing is opened. The list is filled once
// by the owner at start-up and not refreshed.
class ComComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ComComboBox(QWidget* parent = nullptr); // for forms; tie with setComPort()
    explicit ComComboBox(ComPort& port, QWidget* parent = nullptr);

    void setComPort(ComPort& port);
    ComPort* comPort() const { return m_port; }

    // Replaces the entries by the given names (as given) and selects the one equal to the
    // port name, ignoring case; none when absent, and the port name stays as it is.
    void fill(const QStringList& names);
    void fill(); // from ComPort::portList()

private:
    void apply(int index);

    ComPort* m_port = nullptr;
};
