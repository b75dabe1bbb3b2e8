#include "ComComboBox.h"

#include "ComPort.h"
#include "EComPort.h"
#include "NetworkPortDialog.h"
#include "PortItemDelegate.h"
#include "PortName.h"
#include "SerialPortList.h"

#include <QAbstractItemView>
#include <QScrollBar>

namespace {
const SerialPortList& systemPortList()
{
    static const SerialPortList list;
    return list;
}

QString askWithDialog(QWidget* parent, const QString& current)
{
    NetworkPortDialog dialog(parent);
    dialog.setPortName(current);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.portName();
}
} // namespace

ComComboBox::ComComboBox(QWidget* parent)
    : QComboBox(parent), m_portList(&systemPortList()), m_askNetworkPort(askWithDialog)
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

void ComComboBox::setNetworkPortAsker(NetworkPortAsker asker)
{
    m_askNetworkPort = std::move(asker);
}

void ComComboBox::setEntries(const QList<SerialPortEntry>& entries)
{
    m_localPorts = entries;
    // A network port named from outside (a setting, the command line) is one of this run's.
    if (m_port && PortName(m_port->port()).isNetwork())
        keepNetworkPort(m_port->port());
    // Rebuilding the items must not count as a choice (activated is not emitted here).
    clear();
    addLocalPorts();
    addNetworkPorts();
    addAskEntry();
}

void ComComboBox::addEntry(const QString& text, const QString& details, EntryKind kind)
{
    addItem(text);
    setItemData(count() - 1, details, DetailsRole);
    setItemData(count() - 1, kind, KindRole);
}

void ComComboBox::addLocalPorts()
{
    for (const SerialPortEntry& entry : std::as_const(m_localPorts))
        addEntry(entry.name, entry.details(), LocalPort);
}

void ComComboBox::addNetworkPorts()
{
    for (const QString& name : std::as_const(m_networkPorts)) {
        const bool raw = PortName(name).kind() == PortName::Kind::RawTcp;
        addEntry(name, raw ? tr("network, raw TCP") : tr("network, RFC 2217"), NetworkPort);
    }
}

bool ComComboBox::portChosen() const
{
    static const QString startName = ComPort().port();
    return !m_port || indexOfPort() >= 0 || m_port->port() != startName;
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
    if (!m_port)
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (itemData(i, KindRole).toInt() != AskForNetworkPort &&
            itemText(i).compare(m_port->port(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ComComboBox::apply(int index)
{
    if (index >= 0 && itemData(index, KindRole).toInt() == AskForNetworkPort) {
        // After the list has closed and the activation is done with: the dialog runs an
        // event loop of its own.
        QMetaObject::invokeMethod(this, &ComComboBox::askForNetworkPort, Qt::QueuedConnection);
        return;
    }
    if (m_port && index >= 0)
        m_port->setPort(itemText(index));
}

void ComComboBox::askForNetworkPort()
{
    const QString current = m_networkPorts.isEmpty() ? QString() : m_networkPorts.last();
    const QString name = m_askNetworkPort ? m_askNetworkPort(this, current) : QString();
    if (!name.isEmpty() && PortName(name).isNetwork()) {
        keepNetworkPort(name);
        if (m_port)
            m_port->setPort(name);
        setEntries(m_localPorts);
    }
    // Cancelled: the selection goes back to the port the link has.
    setCurrentIndex(indexOfPort());
}
