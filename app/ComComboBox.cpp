#include "ComComboBox.h"

#include "ComPort.h"

ComComboBox::ComComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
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

void ComComboBox::fill(const QStringList& names)
{
    clear();
    addItems(names);
    int selected = -1;
    if (m_port) {
        for (int i = 0; i < names.size() && selected < 0; ++i) {
            if (names.at(i).compare(m_port->port(), Qt::CaseInsensitive) == 0)
                selected = i;
        }
    }
    setCurrentIndex(selected);
}

void ComComboBox::fill()
{
    fill(ComPort::portList());
}

void ComComboBox::apply(int index)
{
    if (m_port && index >= 0)
        m_port->setPort(itemText(index));
}
