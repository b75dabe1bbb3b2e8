#include "StationsDialog.h"

#include "StationBook.h"
#include "ui_StationsDialog.h"

#include <QPushButton>

StationsDialog::StationsDialog(StationBook& book, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::StationsDialog>()), m_book(book)
{
    m_ui->setupUi(this);
    connect(m_ui->addButton, &QPushButton::clicked, this, &StationsDialog::addStation);
    connect(m_ui->removeButton, &QPushButton::clicked, this, &StationsDialog::removeStation);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &StationsDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &StationsDialog::reject);

    // What is on disk now, and what of it could not be used.
    m_book.load();
    for (const Station& station : m_book.stations())
        addRow(station);
    if (!m_book.problems().isEmpty())
        m_ui->problemLabel->setText(
            tr("Skipped in the file (the rest is shown):\n%1").arg(m_book.problems().join('\n')));
    m_ui->stationTable->resizeColumnsToContents();
    m_ui->removeButton->setEnabled(m_ui->stationTable->rowCount() > 0);
}

StationsDialog::~StationsDialog() = default;

void StationsDialog::addRow(const Station& station)
{
    QTableWidget* table = m_ui->stationTable;
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(station.name));
    table->setItem(row, 1, new QTableWidgetItem(station.port));
    table->setItem(row, 2, new QTableWidgetItem(station.note));
}

QList<Station> StationsDialog::rows() const
{
    QList<Station> stations;
    const QTableWidget* table = m_ui->stationTable;
    for (int row = 0; row < table->rowCount(); ++row) {
        const auto text = [&](int column) {
            const QTableWidgetItem* item = table->item(row, column);
            return item ? item->text().trimmed() : QString();
        };
        const Station station{text(0), text(1), text(2)};
        if (station.name.isEmpty() && station.port.isEmpty() && station.note.isEmpty())
            continue;
        stations << station;
    }
    return stations;
}

QString StationsDialog::problem() const
{
    return m_ui->problemLabel->text();
}

void StationsDialog::addStation()
{
    addRow({});
    QTableWidget* table = m_ui->stationTable;
    const int row = table->rowCount() - 1;
    table->setCurrentCell(row, 0);
    table->editItem(table->item(row, 0));
    m_ui->removeButton->setEnabled(true);
}

void StationsDialog::removeStation()
{
    QTableWidget* table = m_ui->stationTable;
    const int row = table->currentRow();
    if (row < 0)
        return;
    table->removeRow(row);
    m_ui->removeButton->setEnabled(table->rowCount() > 0);
}

void StationsDialog::accept()
{
    QTableWidget* table = m_ui->stationTable;
    // An edit still open counts as typed.
    if (QWidget* editor = table->focusWidget(); editor && editor != table)
        table->setFocus();
    const QList<Station> stations = rows();
    QList<Station> checked;
    for (const Station& station : stations) {
        const QString problem = StationBook::check(station, checked);
        if (!problem.isEmpty()) {
            m_ui->problemLabel->setText(problem);
            for (int row = 0; row < table->rowCount(); ++row)
                if (table->item(row, 0) && table->item(row, 0)->text().trimmed() == station.name)
                    table->selectRow(row);
            return;
        }
        checked << station;
    }
    m_book.setStations(checked);
    if (!m_book.save()) {
        m_ui->problemLabel->setText(tr("The stations could not be saved to %1").arg(m_book.path()));
        return;
    }
    QDialog::accept();
}
