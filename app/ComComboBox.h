#pragma once

#include "SerialPortEntry.h"

#include <QComboBox>
#include <QList>
#include <QStringList>

class ComPort;
class SerialPortList;

// The port selector: a drop-down list (no typing) of the serial ports, tied to a ComPort.
// Choosing an entry sets the port name at once; nothing is opened. The list is read again
// each time it drops down, so an adapter plugged in later shows up. The open list shows what
// the system says about each port beside its name; the closed selector shows the name only.
class ComComboBox : public QComboBox
{
    Q_OBJECT

public:
    // The item role that holds what the system says about a port (description, maker,
    // serial number); empty when it says nothing.
    static constexpr int DetailsRole = Qt::UserRole + 1;

    explicit ComComboBox(QWidget* parent = nullptr); // for forms; tie with setComPort()
    explicit ComComboBox(ComPort& port, QWidget* parent = nullptr);

    void setComPort(ComPort& port);
    ComPort* comPort() const { return m_port; }

    // Where the ports come from; the system's list unless replaced. Not owned.
    void setPortList(const SerialPortList& list);

    // The start-up fill: replaces the entries and selects the one equal to the port name,
    // ignoring case. When there is none, a port is preselected (and becomes the port name)
    // only if the choice is clear: the only port, or the only USB adapter. Otherwise
    // nothing is selected and the port name stays as it is.
    void fill(const QList<SerialPortEntry>& entries);
    void fill(const QStringList& names); // entries the system says nothing about
    void fill();                         // from the port list

    // Reads the port list again, keeping the port name selected while it is present;
    // selects nothing when it has gone (the port name stays). Runs before every drop-down.
    void refresh();

    void showPopup() override;

    // False while the port name is still the one of the start and the selector shows no
    // port: nothing was ever chosen, so there is no device to name.
    bool portChosen() const;

private:
    void setEntries(const QList<SerialPortEntry>& entries);
    int indexOfPort() const;
    void apply(int index);

    ComPort* m_port = nullptr;
    const SerialPortList* m_portList = nullptr;
};
