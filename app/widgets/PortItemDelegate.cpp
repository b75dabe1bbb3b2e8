#include "PortItemDelegate.h"

PortItemDelegate::PortItemDelegate(int detailsRole, QObject* parent)
    : QStyledItemDelegate(parent), m_detailsRole(detailsRole)
{
}

QString PortItemDelegate::entryText(const QString& name, const QString& details)
{
    if (details.isEmpty())
        return name;
    return name + QStringLiteral(" \u2013 ") + details;
}

void PortItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Both painting and the size hint go through here, so the list grows to fit the text.
    option->text = entryText(option->text, index.data(m_detailsRole).toString());
}
