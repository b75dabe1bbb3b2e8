#pragma once

#include "PortName.h"
#include "SerialPortEntry.h"
#include "Station.h"

#include <QComboBox>
#include <QList>
#include <QStringList>

class ComPort;
class LastChoice;
class SerialPortList;
class WindowDialogs;

// The port selector: a drop-down list (no typing) of the serial ports, tied to a ComPort.
// Choosing an entry sets the port name at once; nothing is opened. The list is read again
// each time it drops down, so an adapter plugged in later shows up. The open list shows what
// the system says about each port beside its name; the closed selector shows the name only.
// The list is built in sections: the stations of the book (by name, their port beside it),
// the ports of this machine, the network ports chosen in this run, and last an entry that
// asks for a network port (WindowDialogs::askNetworkPort). A station's port is listed under
// the station's name only. That entry asks only when it is clicked or Enter is pressed on it:
// typing or arrows in the closed selector (a search for "n" lands on it) only show it, with a
// hint, and leave the port as it is.
class ComComboBox : public QComboBox
{
    Q_OBJECT

signals:
    // The network port question added a station to the book: the book is to be read again
    // and given to setStations, before the new station is chosen.
    void stationAdded();

public:
    // The item role that holds what the system says about a port (description, maker,
    // serial number); empty when it says nothing.
    static constexpr int DetailsRole = Qt::UserRole + 1;
    // The item role that holds the entry's EntryKind.
    static constexpr int KindRole = Qt::UserRole + 2;
    // The port an entry stands for, and the station's name for a station's entry.
    static constexpr int PortRole = Qt::UserRole + 3;
    static constexpr int StationRole = Qt::UserRole + 4;
    enum EntryKind
    {
        StationEntry,
        LocalPort,
        NetworkPort,
        AskForNetworkPort
    };

    explicit ComComboBox(ComPort& port, QWidget* parent = nullptr);

    // Where the ports come from; the system's list unless replaced. Not owned.
    void setPortList(const SerialPortList& list);
    // The stations listed first; the list is rebuilt, keeping the choice while it is there.
    void setStations(const QList<Station>& stations);
    // Where the operator's choice is remembered; none unless set. Not owned.
    void setMemory(const LastChoice* memory) { m_memory = memory; }
    // The chosen station's name; empty when a plain port (or nothing) is chosen.
    QString currentStation() const { return m_station; }

    // The start-up fill: replaces the entries and selects the one equal to the port name,
    // ignoring case. When there is none, the remembered station or port is selected again if
    // it is still there; else a port is preselected (and becomes the port name) only if the
    // choice is clear: the only port, or the only USB adapter. Otherwise nothing is selected
    // and the port name stays as it is.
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
    // Where the network port entry asks; nothing is asked without. Not owned.
    void setDialogs(WindowDialogs* dialogs) { m_dialogs = dialogs; }
    // The network ports chosen in this run, in the order they were first chosen.
    QStringList networkPorts() const { return m_networkPorts; }

    // What the list shows beside a network port's name: its kind. Empty for a port of this
    // machine, whose entry the system describes (SerialPortEntry::details), and for a name
    // that is none.
    static QString kindLabel(PortName::Kind kind);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setEntries(const QList<SerialPortEntry>& entries);
    void addStations();
    void addLocalPorts();
    void addNetworkPorts();
    void addAskEntry();
    void addEntry(const QString& text, const QString& details, EntryKind kind);
    void keepNetworkPort(const QString& name);
    int indexOfPort() const;
    void apply(int index);
    void askForNetworkPort();
    // Makes a station (or, with none, a plain port) the choice and the link's port name.
    void select(const QString& station, const QString& port);
    void remember() const;
    int indexOfRemembered();

    ComPort& m_port;
    const SerialPortList* m_portList = nullptr;
    QList<SerialPortEntry> m_localPorts;
    QStringList m_networkPorts;
    WindowDialogs* m_dialogs = nullptr;
    const LastChoice* m_memory = nullptr;
    QList<Station> m_stations;
    QString m_station;
    // True while keys or the wheel move the closed selector.
    bool m_byKeys = false;
};
