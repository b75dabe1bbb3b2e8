#include "ComComboBox.h"

#include "ComPort.h"
#include "EComPort.h"
#include "LastChoice.h"
#include "PortItemDelegate.h"
#include "SerialPortList.h"
#include "WindowDialogs.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <algorithm>

namespace {
const SerialPortList& systemPortList()
{
    static const SerialPortList list;
    return list;
}
} // namespace

ComComboBox::ComComboBox(ComPort& port, QWidget* parent)
    : QComboBox(parent), m_port(port), m_portList(&systemPortList())
{
    setEditable(false);
    // Only a user's choice applies; filling and selecting by the program must not rename.
    connect(this, &QComboBox::activated, this, &ComComboBox::apply);
}

void ComComboBox::setPortList(const SerialPortList& list)
{
    m_portList = &list;
}

void ComComboBox::setStations(const QList<Station>& stations)
{
    m_stations = stations;
    if (!m_station.isEmpty()) {
        // An edited station takes its new port; a removed one leaves its port chosen.
        const auto it = std::find_if(m_stations.cbegin(), m_stations.cend(),
                                     [this](const Station& s) { return s.name == m_station; });
        if (it != m_stations.cend())
            m_port.setPort(it->port);
        else
            m_station.clear();
    }
    setEntries(m_localPorts);
    setCurrentIndex(indexOfPort());
}

void ComComboBox::fill(const QList<SerialPortEntry>& entries)
{
    setEntries(entries);
    int selected = indexOfPort();
    if (selected < 0 && m_memory)
        selected = indexOfRemembered();
    if (selected < 0) {
        // A port name that never exists here (the "COM1" of the start) helps nobody; take the
        // port the user would take anyway, but guess nothing.
        const int choice = SerialPortList::unambiguousChoice(entries);
        if (choice >= 0) {
            select({}, entries.at(choice).name);
            selected = indexOfPort();
        }
    }
    setCurrentIndex(selected);
}

int ComComboBox::indexOfRemembered()
{
    const LastChoice::Choice last = m_memory->load();
    if (!last.station.isEmpty()) {
        for (const Station& station : std::as_const(m_stations))
            if (station.name == last.station) {
                select(station.name, station.port);
                return indexOfPort();
            }
        return -1;
    }
    if (last.port.isEmpty())
        return -1;
    // A network port is there whenever it is named; a local one only while it is plugged in.
    if (PortName(last.port).isNetwork()) {
        select({}, last.port);
        setEntries(m_localPorts);
        return indexOfPort();
    }
    for (const SerialPortEntry& entry : std::as_const(m_localPorts))
        if (entry.name == last.port) {
            select({}, entry.name);
            return indexOfPort();
        }
    return -1;
}

void ComComboBox::fill(const QStringList& names)
{
    QList<SerialPortEntry> entries;
    for (const QString& name : names) {
        SerialPortEntry entry;
        entry.name = name;
        entries.append(entry);
    }
    fill(entries);
}

void ComComboBox::fill()
{
    fill(m_portList->ports());
}

void ComComboBox::refresh()
{
    setEntries(m_portList->ports());
    setCurrentIndex(indexOfPort());
}

void ComComboBox::showPopup()
{
    try {
        refresh();
    } catch (const EComPort&) {
        // The list as last read is better than none; the start-up fill reports the failure.
    }
    // The list draws each entry with its details. It is made when it first opens: setting its
    // delegate makes the list, which the closed selector of the first frame does not need.
    if (!qobject_cast<PortItemDelegate*>(itemDelegate()))
        setItemDelegate(new PortItemDelegate(DetailsRole, this));
    // The details make entries wider than the closed selector; let the list show them whole.
    QAbstractItemView* list = view();
    const int scrollBar = list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar);
    QComboBox::showPopup();
}

void ComComboBox::setEntries(const QList<SerialPortEntry>& entries)
{
    m_localPorts = entries;
    // A network port named from outside (a setting, the command line) is one of this run's;
    // a station's port is listed under the station's name only.
    if (m_station.isEmpty() && PortName(m_port.port()).isNetwork())
        keepNetworkPort(m_port.port());
    // Rebuilding the items must not count as a choice (activated is not emitted here).
    clear();
    addStations();
    addLocalPorts();
    addNetworkPorts();
    addAskEntry();
}

void ComComboBox::addEntry(const QString& text, const QString& details, EntryKind kind)
{
    addItem(text);
    setItemData(count() - 1, details, DetailsRole);
    setItemData(count() - 1, kind, KindRole);
    setItemData(count() - 1, text, PortRole);
}

void ComComboBox::addStations()
{
    for (const Station& station : std::as_const(m_stations)) {
        const QString details = station.note.isEmpty()
                                    ? station.port
                                    : QStringLiteral("%1 - %2").arg(station.port, station.note);
        addEntry(station.name, details, StationEntry);
        setItemData(count() - 1, station.port, PortRole);
        setItemData(count() - 1, station.name, StationRole);
    }
}

void ComComboBox::addLocalPorts()
{
    for (const SerialPortEntry& entry : std::as_const(m_localPorts))
        addEntry(entry.name, entry.details(), LocalPort);
}

void ComComboBox::addNetworkPorts()
{
    for (const QString& name : std::as_const(m_networkPorts))
        addEntry(name, kindLabel(PortName(name).kind()), NetworkPort);
}

QString ComComboBox::kindLabel(PortName::Kind kind)
{
    switch (kind) {
    case PortName::Kind::RawTcp:
        return tr("network, raw TCP");
    case PortName::Kind::Rfc2217:
        return tr("network, RFC 2217");
    case PortName::Kind::Local:
    case PortName::Kind::Invalid:
        break;
    }
    return {};
}

bool ComComboBox::portChosen() const
{
    static const QString startName = ComPort().port();
    return indexOfPort() >= 0 || m_port.port() != startName;
}

void ComComboBox::addAskEntry()
{
    addEntry(tr("Network port…"), QString(), AskForNetworkPort);
}

void ComComboBox::keepNetworkPort(const QString& name)
{
    if (!m_networkPorts.contains(name))
        m_networkPorts.append(name);
}

int ComComboBox::indexOfPort() const
{
    for (int i = 0; i < count(); ++i) {
        const int kind = itemData(i, KindRole).toInt();
        if (kind == AskForNetworkPort)
            continue;
        if (!m_station.isEmpty()) {
            if (kind == StationEntry && itemData(i, StationRole).toString() == m_station)
                return i;
        } else if (kind != StationEntry &&
                   itemText(i).compare(m_port.port(), Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

void ComComboBox::apply(int index)
{
    if (index >= 0 && itemData(index, KindRole).toInt() == AskForNetworkPort) {
        if (m_byKeys) {
            // Reached by typing or arrows: no dialog springs up under the operator's keys.
            QStatusTipEvent tip(tr("Press Enter to name a network port."));
            QCoreApplication::sendEvent(this, &tip);
            return;
        }
        // After the list has closed and the activation is done with: the dialog runs an
        // event loop of its own.
        QMetaObject::invokeMethod(this, &ComComboBox::askForNetworkPort, Qt::QueuedConnection);
        return;
    }
    if (index < 0)
        return;
    select(itemData(index, StationRole).toString(), itemData(index, PortRole).toString());
    remember();
}

void ComComboBox::select(const QString& station, const QString& port)
{
    m_station = station;
    m_port.setPort(port);
}

void ComComboBox::remember() const
{
    if (m_memory)
        m_memory->save({m_station, m_port.port()});
}

void ComComboBox::askForNetworkPort()
{
    const QString current = m_networkPorts.isEmpty() ? QString() : m_networkPorts.last();
    const QString name = m_dialogs ? m_dialogs->askNetworkPort(current) : QString();
    if (!name.isEmpty() && PortName(name).isNetwork()) {
        // Made a station of the book there: chosen as that station.
        const QString station = m_dialogs->addedStation();
        if (!station.isEmpty())
            emit stationAdded();
        else
            keepNetworkPort(name);
        select(station, name);
        remember();
        setEntries(m_localPorts);
    }
    // Cancelled: the selection goes back to the port the link has.
    setCurrentIndex(indexOfPort());
}

void ComComboBox::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == 0 &&
        itemData(currentIndex(), KindRole).toInt() == AskForNetworkPort) {
        QMetaObject::invokeMethod(this, &ComComboBox::askForNetworkPort, Qt::QueuedConnection);
        event->accept();
        return;
    }
    m_byKeys = true;
    const auto reset = qScopeGuard([this] { m_byKeys = false; });
    QComboBox::keyPressEvent(event);
}

void ComComboBox::wheelEvent(QWheelEvent* event)
{
    m_byKeys = true;
    const auto reset = qScopeGuard([this] { m_byKeys = false; });
    QComboBox::wheelEvent(event);
}

void ComComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Leaving the network entry shown but not taken: the selector shows the port again.
    if (event->reason() != Qt::PopupFocusReason &&
        itemData(currentIndex(), KindRole).toInt() == AskForNetworkPort)
        setCurrentIndex(indexOfPort());
}
