#pragma once

#include "Logbook.h"

#include <QDialog>
#include <QList>
#include <memory>
#include <optional>

namespace Ui {
class HistoryDialog;
}

// "History...": the logbook's entries of one station (by its name in the book, or by its
// port), newest first, each with its time (UTC), operation, outcome in the words shown then,
// and the fields that changed against the station's set before. One chosen entry shows its
// fields; two chosen show theirs side by side, the fields that differ in bold. "Load into the
// form" ends the dialog with the chosen entry, for the window to take its set.
class HistoryDialog : public QDialog
{
    Q_OBJECT

public:
    HistoryDialog(const QString& station, const Logbook& logbook, QWidget* parent = nullptr);
    ~HistoryDialog() override;

    // The entry to load; none unless the dialog was accepted.
    std::optional<LogEntry> chosen() const { return m_chosen; }

public slots:
    void loadChosen();

private:
    // The chosen rows' records, newest first.
    QList<const Logbook::Record*> chosenRecords() const;
    void showChosen();

    std::unique_ptr<Ui::HistoryDialog> m_ui;
    QList<Logbook::Record> m_records; // newest first, one a row
    std::optional<LogEntry> m_chosen;
};
