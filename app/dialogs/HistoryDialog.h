#pragma once

#include "HistoryFolding.h"
#include "Logbook.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

class HistoryModel;

namespace Ui {
class HistoryDialog;
}

// "History...": the logbook's entries of one station (by its name in the book, or by its
// port), newest first, read as the list is scrolled (HistoryModel): each with its index
// (NAME@-N), time (UTC), kind, a short outcome and what changed, old -> new; reads that found
// the station unchanged folded into one line unless "Only changes" is off. Filters for the
// station, the kind and the days. One chosen entry shows its fields beside the set before it;
// two chosen show theirs side by side, the fields that differ in bold. "Load into the form"
// ends the dialog with the chosen entry, for the window to take its set.
class HistoryDialog : public QDialog
{
    Q_OBJECT

public:
    HistoryDialog(const QString& station, const Logbook& logbook, QWidget* parent = nullptr);
    ~HistoryDialog() override;

    // The entry to load; none unless the dialog was accepted.
    std::optional<LogEntry> chosen() const { return m_chosen; }
    HistoryModel& model() const { return *m_model; }

public slots:
    void loadChosen();

private:
    // The chosen rows' lines, newest first.
    QList<const HistoryLine*> chosenLines() const;
    void showChosen();
    void select();
    void showStatus();

    std::unique_ptr<Ui::HistoryDialog> m_ui;
    Logbook m_logbook;
    QString m_station;
    HistoryModel* m_model;
    QFutureWatcher<QStringList> m_stations;
    std::optional<LogEntry> m_chosen;
};
