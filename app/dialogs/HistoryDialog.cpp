#include "HistoryDialog.h"

#include "ChangedFields.h"
#include "ParameterFieldTable.h"
#include "ui_HistoryDialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <algorithm>

namespace {

// The order must match the texts array in the constructor, which is indexed by column.
enum Column
{
    TimeColumn,
    OperationColumn,
    OutcomeColumn,
    ChangedColumn
};

QString operationText(const QString& key)
{
    if (key == LogOperation::Read)
        return HistoryDialog::tr("Read");
    if (key == LogOperation::Write)
        return HistoryDialog::tr("Write");
    if (key == LogOperation::Clock)
        return HistoryDialog::tr("Clock set");
    if (key == LogOperation::FileLoad)
        return HistoryDialog::tr("File loaded");
    if (key == LogOperation::FileSave)
        return HistoryDialog::tr("File saved");
    // A key without a translation is shown as it stands, so the row does not lose its operation.
    return key;
}

// "2026-03-01 12:00:05", as the logbook keeps it (UTC).
QString timeText(const LogEntry& entry)
{
    // The first 19 characters of "2026-03-01T12:00:05" plus any suffix are the date, the T and the
    // time to the second.
    return entry.timeText().left(19).replace(u'T', u' ');
}

// One row a field (its stable name, as nuvctl and "What changed" name it) and one a reserved
// position.
struct FieldRow
{
    QString name;
    QString (*value)(const ParameterSet& set, std::size_t index);
    // What the index means depends on the function beside it: a place in the field table for
    // fieldValue(), a position in the set for reservedValue().
    std::size_t index;
};

QString fieldValue(const ParameterSet& set, std::size_t index)
{
    const ParameterFieldEntry& field = ParameterFieldTable::entries()[index];
    const QString unit = QString::fromLatin1(field.unit);
    const QString value = ParameterFieldTable::valueText(field, set);
    return unit.isEmpty() ? value : value + u' ' + unit;
}

QString reservedValue(const ParameterSet& set, std::size_t position)
{
    // Two hexadecimal digits, padded with zero: 10 is shown as "0a".
    return QStringLiteral("%1").arg(set[position], 2, 16, QLatin1Char('0'));
}

QList<FieldRow> fieldRows()
{
    QList<FieldRow> rows;
    const auto fields = ParameterFieldTable::entries();
    for (std::size_t i = 0; i < fields.size(); ++i)
        rows.append({QString::fromLatin1(fields[i].name), fieldValue, i});
    for (const std::size_t position : ParameterFieldTable::reservedPositions())
        rows.append({QStringLiteral("reserved %1").arg(position), reservedValue, position});
    return rows;
}

} // namespace

HistoryDialog::HistoryDialog(const QString& station, const Logbook& logbook, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::HistoryDialog>())
{
    m_ui->setupUi(this);
    setWindowTitle(tr("History of %1").arg(station));
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &HistoryDialog::reject);
    connect(m_ui->loadButton, &QPushButton::clicked, this, &HistoryDialog::loadChosen);
    connect(m_ui->entryTable, &QTableWidget::itemSelectionChanged, this,
            &HistoryDialog::showChosen);
    connect(m_ui->entryTable, &QTableWidget::itemDoubleClicked, this, &HistoryDialog::loadChosen);

    Logbook::Filter filter;
    filter.stations << station;
    Logbook::Entries entries = logbook.entries(filter);
    m_records = std::move(entries.records);
    std::reverse(m_records.begin(), m_records.end());

    QTableWidget* table = m_ui->entryTable;
    table->setRowCount(int(m_records.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        const Logbook::Record& record = m_records[row];
        const LogEntry& e = record.entry;
        QString changed;
        if (!e.damage.isEmpty())
            changed = tr("Damaged, never used: %1").arg(e.damage);
        else if (e.isStationSet())
            changed = !record.changed             ? tr("first set")
                      : record.changed->isEmpty() ? tr("no change")
                                                  : record.changed->join(QStringLiteral(", "));
        const QString who = tr("%1 by %2@%3, port %4").arg(e.frontEnd, e.user, e.host, e.port);
        const QString time = record.clockWentBack
                                 ? tr("%1 (the PC's clock went back)").arg(timeText(e))
                                 : timeText(e);
        const QString texts[] = {time, operationText(e.operation),
                                 e.message.isEmpty() ? e.outcome : e.message, changed};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            item->setToolTip(column == ChangedColumn && !changed.isEmpty() ? changed : who);
            table->setItem(row, column, item);
        }
    }
    table->resizeColumnsToContents();

    QStringList intro;
    intro << (m_records.isEmpty()
                  ? tr("The logbook holds nothing of %1 yet.").arg(station)
                  : tr("What the logbook holds of %1, newest first. Choose one entry to see its "
                       "fields, two to compare them.")
                        .arg(station));
    if (entries.status.kind != Logbook::Status::Kind::Done)
        intro << entries.status.message;
    m_ui->introLabel->setText(intro.join(u'\n'));
    if (!m_records.isEmpty())
        table->selectRow(0);
    showChosen();

    const QFontMetrics metrics = fontMetrics();
    resize(
        QSize(metrics.averageCharWidth() * 110, metrics.lineSpacing() * 36).expandedTo(sizeHint()));
}

HistoryDialog::~HistoryDialog() = default;

// Gives the selected records in table order. The pointers lead into m_records, so they hold only
// as long as that list is left alone.
QList<const Logbook::Record*> HistoryDialog::chosenRecords() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_ui->entryTable->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model may return rows in the order they were clicked; sorting puts the newest
    // first, which the comparison relies on.
    std::sort(rows.begin(), rows.end());
    QList<const Logbook::Record*> records;
    for (const int row : rows)
        records << &m_records[row];
    return records;
}

void HistoryDialog::showChosen()
{
    const QList<const Logbook::Record*> chosen = chosenRecords();
    QList<const Logbook::Record*> shown;
    for (const Logbook::Record* record : chosen)
        if (record->entry.set)
            shown << record;
    // Entries without a set do not count: three chosen entries, one of them without a set, still
    // give a comparison of two.
    const bool tooMany = shown.size() > 2;
    if (tooMany)
        shown.clear();

    QTableWidget* table = m_ui->fieldTable;
    // This also removes the headers, which are set again below, but keeps the row and column
    // counts.
    table->clear();
    const QList<FieldRow> rows = shown.isEmpty() ? QList<FieldRow>() : fieldRows();
    table->setRowCount(int(rows.size()));
    // One column for the names and one for each set shown, so one to three in all.
    table->setColumnCount(int(shown.size()) + 1);
    QStringList headers{tr("Field")};
    for (const Logbook::Record* record : std::as_const(shown))
        headers << timeText(record->entry);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    // The older set is shown[1], as the newest comes first, so it is passed as the starting point.
    const QStringList differ = shown.size() == 2
                                   ? changedFields(*shown[1]->entry.set, *shown[0]->entry.set)
                                   : QStringList();
    for (int row = 0; row < table->rowCount(); ++row) {
        const FieldRow& field = rows[row];
        // Works by name, so rows are marked only where changedFields() uses the same names as
        // fieldRows().
        const bool bold = differ.contains(field.name);
        const auto put = [&](int column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            QFont font = item->font();
            font.setBold(bold);
            item->setFont(font);
            table->setItem(row, column, item);
        };
        put(0, field.name);
        for (int column = 0; column < shown.size(); ++column)
            put(column + 1, field.value(*shown[column]->entry.set, field.index));
    }
    table->resizeColumnsToContents();

    // Counts the chosen entries, not the shown ones: with one set and one entry without a set
    // selected, the set is displayed but cannot be loaded.
    const bool loadable = chosen.size() == 1 && chosen.first()->entry.set;
    m_ui->loadButton->setEnabled(loadable);
    QString hint;
    if (tooMany)
        hint = tr("Choose at most two entries to compare them.");
    else if (shown.size() == 2)
        hint = differ.isEmpty() ? tr("The two sets are the same.")
                                : tr("Differ: %1").arg(differ.join(QStringLiteral(", ")));
    else if (!chosen.isEmpty() && shown.isEmpty())
        hint = tr("This entry holds no parameter set.");
    m_ui->hintLabel->setText(hint);
}

void HistoryDialog::loadChosen()
{
    const QList<const Logbook::Record*> chosen = chosenRecords();
    // A double click arrives here even while the button is disabled, so the condition is tested
    // again.
    if (chosen.size() != 1 || !chosen.first()->entry.set)
        return;
    // Stored before accept(), so the entry is in place once the dialog reports its result.
    m_chosen = chosen.first()->entry;
    accept();
}
