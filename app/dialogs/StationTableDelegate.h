#pragma once

#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

// The editors of the Stations dialog's table: the name in a line edit that reports every
// keystroke (so the name is checked as it is typed), the port in an editable list of this
// machine's ports with "Network port…" last, which asks for a network port.
class StationTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // ports: this machine's ports when a cell is edited; nameTyped: the row and the text of the
    // name as it stands; askNetworkPort: the network port for the current text, empty when none was
    // chosen.
    StationTableDelegate(int nameColumn, int portColumn, std::function<QStringList()> ports,
                         std::function<void(int row, const QString& text)> nameTyped,
                         std::function<QString(const QString& current)> askNetworkPort,
                         QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // The list entry that asks for a network port.
    static QString networkEntry();

private:
    int m_nameColumn;
    int m_portColumn;
    std::function<QStringList()> m_ports;
    std::function<void(int, const QString&)> m_nameTyped;
    std::function<QString(const QString&)> m_askNetworkPort;
};
