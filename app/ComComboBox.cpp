#include "ComComboBox.h"

#include "ComPort.h"
#include "EComPort.h"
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

void ComComboBox::fill(const QList<SerialPortEntry>& entries)
{
    setEntries(entries);
    int selected = indexOfPort();
    if (selected < 0 && m_port) {
        // A port name that never exists here (the "COM1" of the start) helps nobody; take the
        // port the user would take anyway, but guess nothing.
        selected = SerialPortList::unambiguousChoice(entries);
        if (selected >= 0)
            m_port->setPort(entries.at(selected).name);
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
    for (const SerialPortEntry& entry : entries) {
        addItem(entry.name);
        setItemData(count() - 1, entry.details(), DetailsRole);
    }
}

bool ComComboBox::portChosen() const
{
    static const QString startName = ComPort().port();
    return !m_port || indexOfPort() >= 0 || m_port->port() != startName;
}

int ComComboBox::indexOfPort() const
{
    if (!m_port)
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).compare(m_port->port(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ComComboBox::apply(int index)
{
    if (m_port && index >= 0)
        m_port->setPort(itemText(index));
}
