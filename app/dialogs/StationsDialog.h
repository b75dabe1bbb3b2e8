#pragma once

#include "StationBook.h"

#include <QDialog>
#include <QList>
#include <memory>

namespace Ui {
class StationsDialog;
}
class QTableWidgetItem;
class WindowDialogs;

// "Stations...": adds, edits and removes the stations of the book in a table (name, port,
// note), in the book's order. What the book holds but the table cannot show is listed under
// the table and stays in the file as written. Save checks every row first; the first problem
// is shown under the table, its row selected, and nothing is written until all rows are
// sound. When the file changed since the dialog read it, Save asks (through the window's
// dialogs) to read it again with the dialog's changes on top, instead of undoing the other
// change. The dialog's size is kept in the window's settings file.
class StationsDialog : public QDialog
{
    Q_OBJECT

public:
    StationsDialog(StationBook& book, WindowDialogs& dialogs, QWidget* parent = nullptr);
    ~StationsDialog() override;

    // The rows as they stand (blank rows left out), each with the name it had when read.
    QList<StationBook::Row> rows() const;
    QString problem() const;

public slots:
    void addStation();
    void removeStation();
    void accept() override;
    void done(int result) override;

private:
    void fill(const QList<StationBook::Row>& rows, const QString& note);
    void addRow(const StationBook::Row& row);
    void readAgain(const QList<StationBook::Row>& rows);
    void restoreSize();

    std::unique_ptr<Ui::StationsDialog> m_ui;
    StationBook& m_book;
    WindowDialogs& m_dialogs;
    // The stations as the book held them when the table was filled.
    QList<Station> m_read;
    QSize m_restoredSize;
};
