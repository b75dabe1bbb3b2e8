#include "StationTableDelegate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

StationTableDelegate::StationTableDelegate(
    int nameColumn, int portColumn, std::function<QStringList()> ports,
    std::function<void(int row, const QString& text)> nameTyped,
    std::function<QString(const QString& current)> askNetworkPort, QObject* parent)
    : QStyledItemDelegate(parent), m_nameColumn(nameColumn), m_portColumn(portColumn),
      m_ports(std::move(ports)), m_nameTyped(std::move(nameTyped)),
      m_askNetworkPort(std::move(askNetworkPort))
{
}

QString StationTableDelegate::networkEntry()
{
    return tr("Network port…");
}

QWidget* StationTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    if (index.column() == m_nameColumn) {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        const int row = index.row();
        connect(edit, &QLineEdit::textEdited, this,
                [this, row](const QString& text) { m_nameTyped(row, text); });
        return edit;
    }
    if (index.column() != m_portColumn)
        return QStyledItemDelegate::createEditor(parent, option, index);

    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // The list is read when the cell is edited: an adapter plugged in meanwhile is in it.
    box->addItems(m_ports());
    box->addItem(networkEntry());
    // Chosen from the list (not typed): the network port question, its answer in the cell.
    QPointer<QComboBox> guarded(box);
    connect(box, &QComboBox::activated, this, [this, guarded](int chosen) {
        if (!guarded || guarded->itemText(chosen) != networkEntry())
            return;
        const QString before = guarded->property("port").toString();
        const QString port = m_askNetworkPort(before);
        if (!guarded)
            return;
        guarded->setEditText(port.isEmpty() ? before : port);
    });
    return box;
}

void StationTableDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const QString port = index.data(Qt::EditRole).toString();
        box->setProperty("port", port);
        box->setEditText(port);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void StationTableDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const QString text = box->currentText();
        // The entry that asks is never a port.
        if (text != networkEntry())
            model->setData(index, text, Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
