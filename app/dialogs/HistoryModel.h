#pragma once

#include "HistoryFolding.h"
#include "Logbook.h"

#include <QAbstractTableModel>
#include <QFutureWatcher>
#include <QList>

// The history of the "History..." dialog: lines of the logbook newest first, read as the view
// needs them, a screen or two at a time on a thread of the pool, so a logbook of any size
// opens at once and the window answers while it is read. The texts are made when shown.
class HistoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        IndexColumn, // NAME@-N
        TimeColumn,
        OperationColumn,
        OutcomeColumn,
        ChangedColumn,
        ColumnCount
    };

    explicit HistoryModel(Logbook logbook, QObject* parent = nullptr);
    ~HistoryModel() override;

    // Starts the history again with these entries and lines.
    void select(const Logbook::Selection& selection, HistoryFolding::Reads reads);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const HistoryLine& line(int row) const { return m_lines[row]; }
    // Whether lines are being read now, and whether the history has more than it shows.
    bool reading() const { return m_pending; }
    bool complete() const { return m_cursor.end && !reading(); }
    // How many entries the logbook read for the lines so far.
    qint64 rowsRead() const { return m_rowsRead; }
    Logbook::Status status() const { return m_status; }

    // One field of a set (its stable name, as nuvctl and "What changed" name it) or one
    // reserved position, and its value as the dialog shows it.
    struct Field
    {
        QString name;
        QString (*value)(const ParameterSet& set, std::size_t index);
        std::size_t index;
    };
    static const QList<Field>& fields();

    // What a line says in its columns, as the table shows it.
    static QString text(const HistoryLine& line, int column);
    // The fields that changed, old -> new.
    static QString changes(const Logbook::Listed& listed);

signals:
    // Lines came (or the end, or a failure): status() says how it went.
    void fetched();

private:
    struct Batch
    {
        QList<HistoryLine> lines;
        Logbook::Cursor cursor;
        HistoryFolding folding;
        Logbook::Status status;
        qint64 rowsRead = 0;
        quint64 generation = 0;
    };
    static Batch read(const Logbook& logbook, const Logbook::Selection& selection, Batch batch,
                      qsizetype wanted);
    void take();

    Logbook m_logbook;
    Logbook::Selection m_selection;
    HistoryFolding m_folding;
    Logbook::Cursor m_cursor;
    QList<HistoryLine> m_lines;
    qint64 m_rowsRead = 0;
    Logbook::Status m_status;
    quint64 m_generation = 0;
    bool m_pending = false; // a batch is being read, or waits to be taken
    QFutureWatcher<Batch> m_watcher;
};
