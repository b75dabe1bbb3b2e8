/*
 * Reads the system's serial ports into plain entries, sorts them by name and can pick one when the
 * choice is clear. The USB flag set while reading is what the choice later rests on.
 */
#include "SerialPortList.h"

#include <QSerialPortInfo>
#include <algorithm>

namespace {
bool isUsbAdapter(const QSerialPortInfo& info)
{
    // USB-serial adapters (ttyUSB) and USB modems (ttyACM) report a vendor; the machine's own
    // ports do not.
    const QString name = info.portName();
    return info.hasVendorIdentifier() || name.startsWith(QLatin1String("ttyUSB")) ||
           name.startsWith(QLatin1String("ttyACM"));
}
} // namespace

QList<SerialPortEntry> SerialPortList::ports() const
{
    QList<SerialPortEntry> entries;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        SerialPortEntry entry;
        entry.name = info.portName();
        entry.description = info.description();
        entry.manufacturer = info.manufacturer();
        entry.serialNumber = info.serialNumber();
        entry.usbAdapter = isUsbAdapter(info);
        entries.append(entry);
    }
    return sorted(entries);
}

QList<SerialPortEntry> SerialPortList::sorted(QList<SerialPortEntry> entries)
{
    // Stable, so names that differ only in case keep the order they came in.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SerialPortEntry& a, const SerialPortEntry& b) {
                         return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
                     });
    return entries;
}

int SerialPortList::unambiguousChoice(const QList<SerialPortEntry>& entries)
{
    if (entries.size() == 1)
        return 0;
    // Index of the one adapter seen so far. With ttyS0, ttyS1 and ttyUSB0 the result is 2; a
    // second adapter makes it -1, as does a list without one.
    int adapter = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).usbAdapter)
            continue;
        if (adapter >= 0)
            return -1;
        adapter = i;
    }
    return adapter;
}
