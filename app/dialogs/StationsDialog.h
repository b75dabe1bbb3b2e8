#pragma once

#include "Station.h"

#include <QDialog>
#include <QList>
#include <memory>

namespace Ui {
class StationsDialog;
}
class StationBook;

// "Stations...": adds, edits and removes the stations of the book in a table (name, port,
// note). Save checks every row first; the first problem is shown under the table, its row
// selected, and nothing is written until all rows are sound.
class StationsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit StationsDialog(StationBook& book, QWidget* parent = nullptr);
    ~StationsDialog() override;

    // The rows as they stand (blank rows left out).
    QList<Station> rows() const;
    QString problem() const;

public slots:
    void addStation();
    void removeStation();
    void accept() override;

private:
    void addRow(const Station& station);

    std::unique_ptr<Ui::StationsDialog> m_ui;
    StationBook& m_book;
};
