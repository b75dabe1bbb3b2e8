#include "ComComboBox.h"

#include "ComPort.h"
#include "EComPort.h"
#include "LastChoice.h"
#include "PortItemDelegate.h"
#include "SerialPortList.h"

#include <QAbstractItemView>
#include <QScrollBar>

namespace {
const SerialPortList& systemPortList()
{
    static const SerialPortList list;
    return list;
}
} // namespace

ComComboBox::ComComboBox(QWidget* parent) : QComboBox(parent), m_portList(&systemPortList())
{
    setEditable(false);
    setItemDelegate(new PortItemDelegate(DetailsRole, this));
    // Only a user's choice applies; filling and selecting by the program must not rename.
    connect(this, &QComboBox::activated, this, &ComComboBox::apply);
}

ComComboBox::ComComboBox(ComPort& port, QWidget* parent) : ComComboBox(parent)
{
    m_port = &port;
}

void ComComboBox::setComPort(ComPort& port)
{
    m_port = &port;
}

void ComComboBox::setPortList(const SerialPortList& list)
{
    m_portList = &list;
}

void ComComboBox::setStations(const QList<Station>& stations)
{
    m_stations = stations;
    if (!m_station.isEmpty() && m_port) {
        // An edited station takes its new port; a removed one leaves its port chosen.
        const auto it = std::find_if(m_stations.cbegin(), m_stations.cend(),
                                     [this](const Station& s) { return s.name == m_station; });
        if (it != m_stations.cend())
            m_port->setPort(it->port);
        else
            m_station.clear();
    }
    setEntries(m_entries);
    setCurrentIndex(indexOfPort());
}

void ComComboBox::fill(const QList<SerialPortEntry>& entries)
{
    setEntries(entries);
    int selected = indexOfPort();
    if (selected < 0 && m_port && m_memory) {
        // The last choice of the operator, when it still exists.
        const LastChoice::Choice last = m_memory->load();
        for (int i = 0; i < count() && selected < 0; ++i) {
            const QString station = itemData(i, StationRole).toString();
            const bool match = last.station.isEmpty()
                                   ? station.isEmpty() && itemData(i, PortRole) == last.port
                                   : station == last.station;
            if (match && !itemData(i, PortRole).toString().isEmpty()) {
                select(station, itemData(i, PortRole).toString());
                selected = i;
            }
        }
    }
    if (selected < 0 && m_port) {
        // A port name that never exists here (the "COM1" of the start) helps nobody; take the
        // port the user would take anyway, but guess nothing.
        selected = SerialPortList::unambiguousChoice(entries);
        if (selected >= 0) {
            selected += int(m_stations.size());
            select({}, entries.at(selected - int(m_stations.size())).name);
        }
    }
    setCurrentIndex(selected);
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
    // The details make entries wider than the closed selector; let the list show them whole.
    QAbstractItemView* list = view();
    const int scrollBar = list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar);
    QComboBox::showPopup();
}

void ComComboBox::setEntries(const QList<SerialPortEntry>& entries)
{
    // Rebuilding the items must not count as a choice (activated is not emitted here).
    clear();
    m_entries = entries;
    for (const Station& station : std::as_const(m_stations)) {
        addItem(station.name);
        const QString details = station.note.isEmpty()
                                    ? station.port
                                    : QStringLiteral("%1 - %2").arg(station.port, station.note);
        setItemData(count() - 1, details, DetailsRole);
        setItemData(count() - 1, station.port, PortRole);
        setItemData(count() - 1, station.name, StationRole);
    }
    for (const SerialPortEntry& entry : entries) {
        addItem(entry.name);
        setItemData(count() - 1, entry.details(), DetailsRole);
        setItemData(count() - 1, entry.name, PortRole);
    }
}

int ComComboBox::indexOfPort() const
{
    if (!m_port)
        return -1;
    for (int i = 0; i < count(); ++i) {
        const QString station = itemData(i, StationRole).toString();
        if (station != m_station)
            continue;
        if (!station.isEmpty() ||
            itemData(i, PortRole).toString().compare(m_port->port(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ComComboBox::apply(int index)
{
    if (!m_port || index < 0)
        return;
    select(itemData(index, StationRole).toString(), itemData(index, PortRole).toString());
    if (m_memory)
        m_memory->save({m_station, m_port->port()});
}

void ComComboBox::select(const QString& station, const QString& port)
{
    m_station = station;
    m_port->setPort(port);
}
