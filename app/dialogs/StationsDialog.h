#pragma once

#include "SerialPortList.h"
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
// note), in the book's order. A port is chosen from this machine's ports or "Network
// port…", or typed. What the book holds but the table cannot show is listed under the table
// and stays in the file as written. A name is checked as it is typed, and every row when a
// cell is left; the first problem is shown under the table as a sentence, its row scrolled
// into view. Save checks every row again, its row selected, and nothing is written until all
// rows are sound. When the file changed since the dialog read it, Save asks (through the window's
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
    // The ports the port cells offer; this machine's unless replaced (tests).
    void setPortList(const SerialPortList& ports) { m_ports = &ports; }
    // The intro above the table: the forms of a port, none of them broken across lines.
    static QString introText();

public slots:
    void addStation();
    void removeStation();
    void accept() override;
    void done(int result) override;

private:
    // The first problem of the rows (typedRow's name as typed so far), shown with its row in
    // view; true when there is none. Before saving (saving), a row without a port is one too.
    bool checkRows(bool saving, int typedRow = -1, const QString& typed = {});
    void showProblem(const QString& problem);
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
    // What is said of the book itself under the table (parts not shown, read again).
    QString m_bookNote;
    int m_problemRow = -1; // the row of the problem shown; -1: none
    SerialPortList m_systemPorts;
    const SerialPortList* m_ports = &m_systemPorts;
};
