#pragma once

#include <QStyledItemDelegate>

// Draws a port of the open port selector as its name followed by what the system says
// about it, so an adapter can be told from the machine's own ports.
class PortItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // detailsRole: the item role holding the details text.
    PortItemDelegate(int detailsRole, QObject* parent = nullptr);

    // The text one entry shows: "name - details", or the name alone.
    static QString entryText(const QString& name, const QString& details);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int m_detailsRole;
};
