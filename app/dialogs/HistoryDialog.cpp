#include "HistoryDialog.h"

#include "ChangedFields.h"
#include "HistoryModel.h"
#include "LogWords.h"
#include "ui_HistoryDialog.h"

#include <QHeaderView>
#include <QPromise>
#include <QPushButton>
#include <QThreadPool>
#include <algorithm>

namespace {

// A date edit's lowest day stands for "no limit".
const QDate NoLimit(2000, 1, 1);

QString timeText(const LogEntry& entry)
{
    return entry.timeText().left(19).replace(u'T', u' ');
}

} // namespace

HistoryDialog::HistoryDialog(const QString& station, const Logbook& logbook, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::HistoryDialog>()), m_logbook(logbook),
      m_station(station), m_model(new HistoryModel(logbook, this))
{
    m_ui->setupUi(this);
    setWindowTitle(tr("History of %1").arg(station));
    m_ui->stationBox->addItem(station);
    m_ui->kindBox->addItem(tr("All kinds"), QStringList());
    m_ui->kindBox->addItem(tr("Reads"), QStringList{LogOperation::Read});
    m_ui->kindBox->addItem(tr("Writes"), QStringList{LogOperation::Write});
    m_ui->kindBox->addItem(tr("Clock sets"), QStringList{LogOperation::Clock});
    for (QDateEdit* edit : {m_ui->sinceEdit, m_ui->untilEdit}) {
        edit->setTimeSpec(Qt::UTC);
        edit->setMinimumDate(NoLimit);
        edit->setSpecialValueText(tr("any day"));
        edit->setDate(NoLimit);
    }
    m_ui->entryTable->setModel(m_model);
    QHeaderView* header = m_ui->entryTable->horizontalHeader();
    // Sized from the texts the columns hold, not from every row.
    const QFontMetrics metrics = fontMetrics();
    header->resizeSection(HistoryModel::IndexColumn,
                          metrics.horizontalAdvance(QStringLiteral("-00000 … -00000")));
    header->resizeSection(HistoryModel::TimeColumn,
                          metrics.horizontalAdvance(QStringLiteral("2026-03-01 12:00:00")) + 16);
    header->resizeSection(
        HistoryModel::OperationColumn,
        std::max(metrics.horizontalAdvance(LogWords::operation(LogOperation::Clock)),
                 metrics.horizontalAdvance(tr("Kind"))) +
            16);
    header->resizeSection(
        HistoryModel::OutcomeColumn,
        std::max(metrics.horizontalAdvance(LogWords::outcome(LogOutcome::LinkError)),
                 metrics.horizontalAdvance(tr("Outcome"))) +
            16);

    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &HistoryDialog::reject);
    connect(m_ui->loadButton, &QPushButton::clicked, this, &HistoryDialog::loadChosen);
    connect(m_ui->entryTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HistoryDialog::showChosen);
    connect(m_ui->entryTable, &QTableView::doubleClicked, this, &HistoryDialog::loadChosen);
    connect(m_model, &HistoryModel::fetched, this, &HistoryDialog::showStatus);
    connect(m_model, &QAbstractItemModel::modelReset, this, &HistoryDialog::showChosen);
    connect(m_ui->stationBox, &QComboBox::currentIndexChanged, this, &HistoryDialog::select);
    connect(m_ui->kindBox, &QComboBox::currentIndexChanged, this, &HistoryDialog::select);
    connect(m_ui->sinceEdit, &QDateEdit::dateChanged, this, &HistoryDialog::select);
    connect(m_ui->untilEdit, &QDateEdit::dateChanged, this, &HistoryDialog::select);
    connect(m_ui->changesBox, &QCheckBox::toggled, this, &HistoryDialog::select);

    // The other stations for the choice, read off the window's thread.
    connect(&m_stations, &QFutureWatcher<QStringList>::finished, this, [this] {
        if (m_stations.future().resultCount() == 0)
            return;
        const QSignalBlocker quiet(m_ui->stationBox);
        for (const QString& name : m_stations.future().result())
            if (m_ui->stationBox->findText(name) < 0)
                m_ui->stationBox->addItem(name);
    });
    auto promise = std::make_shared<QPromise<QStringList>>();
    m_stations.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, logbook] {
        promise->addResult(logbook.stations());
        promise->finish();
    });

    select();
    showChosen();
    resize(
        QSize(metrics.averageCharWidth() * 120, metrics.lineSpacing() * 36).expandedTo(sizeHint()));
}

HistoryDialog::~HistoryDialog()
{
    m_stations.disconnect(this);
}

void HistoryDialog::select()
{
    Logbook::Selection selection;
    selection.stations << m_ui->stationBox->currentText();
    selection.operations = m_ui->kindBox->currentData().toStringList();
    if (m_ui->sinceEdit->date() > NoLimit)
        selection.sinceMs =
            QDateTime(m_ui->sinceEdit->date(), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    if (m_ui->untilEdit->date() > NoLimit)
        selection.untilMs =
            QDateTime(m_ui->untilEdit->date().addDays(1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    setWindowTitle(tr("History of %1").arg(m_ui->stationBox->currentText()));
    m_model->select(selection, m_ui->changesBox->isChecked() ? HistoryFolding::Reads::Folded
                                                             : HistoryFolding::Reads::All);
    showStatus();
}

void HistoryDialog::showStatus()
{
    const QString station = m_ui->stationBox->currentText();
    QStringList intro;
    if (m_model->rowCount() == 0)
        intro << (m_model->reading() ? tr("Reading the logbook…")
                                     : tr("The logbook holds nothing of %1 here.").arg(station));
    else
        intro << tr("What the logbook holds of %1, newest first. Choose one entry to see its "
                    "fields beside the set before it, two to compare them.")
                     .arg(station);
    if (m_model->status().kind != Logbook::Status::Kind::Done)
        intro << m_model->status().message;
    m_ui->introLabel->setText(intro.join(u'\n'));
    if (m_model->rowCount() > 0 && !m_ui->entryTable->selectionModel()->hasSelection()) {
        m_ui->entryTable->selectRow(0);
    }
}

QList<const HistoryLine*> HistoryDialog::chosenLines() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_ui->entryTable->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    QList<const HistoryLine*> lines;
    for (const int row : rows)
        lines << &m_model->line(row);
    return lines;
}

void HistoryDialog::showChosen()
{
    const QList<const HistoryLine*> chosen = chosenLines();
    // Columns: a title and a set each.
    QList<std::pair<QString, ParameterSet>> shown;
    for (const HistoryLine* line : chosen)
        if (line->newest.record.entry.set)
            shown.append({timeText(line->newest.record.entry), *line->newest.record.entry.set});
    const bool tooMany = shown.size() > 2;
    if (tooMany)
        shown.clear();
    // One entry beside the set before it: old -> new.
    const bool withBefore =
        shown.size() == 1 && chosen.size() == 1 && chosen.first()->newest.before;
    if (withBefore)
        shown.prepend({tr("Before"), *chosen.first()->newest.before});
    else if (shown.size() == 2)
        std::swap(shown[0], shown[1]); // older first, as old -> new

    QTableWidget* table = m_ui->fieldTable;
    table->clear();
    const QList<HistoryModel::Field> rows =
        shown.isEmpty() ? QList<HistoryModel::Field>() : HistoryModel::fields();
    table->setRowCount(int(rows.size()));
    table->setColumnCount(int(shown.size()) + 1);
    QStringList headers{tr("Field")};
    for (const auto& [title, set] : std::as_const(shown))
        headers << title;
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    const QStringList differ =
        shown.size() == 2 ? changedFields(shown[0].second, shown[1].second) : QStringList();
    for (int row = 0; row < table->rowCount(); ++row) {
        const HistoryModel::Field& field = rows[row];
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
            put(column + 1, field.value(shown[column].second, field.index));
    }
    table->resizeColumnsToContents();

    const bool loadable = chosen.size() == 1 && chosen.first()->newest.record.entry.set;
    m_ui->loadButton->setEnabled(loadable);
    QString hint;
    if (tooMany) {
        hint = tr("Choose at most two entries to compare them.");
    } else if (shown.size() == 2) {
        hint = differ.isEmpty() ? tr("The two sets are the same.")
                                : tr("Differ: %1").arg(differ.join(QStringLiteral(", ")));
    } else if (chosen.size() == 1) {
        const HistoryLine& line = *chosen.first();
        const LogEntry& e = line.newest.record.entry;
        QStringList about;
        about << HistoryModel::text(line, HistoryModel::ChangedColumn);
        if (e.isStationSet() || line.folded)
            about << LogWords::text(e);
        about << tr("%1 by %2 on %3, port %4")
                     .arg(e.frontEnd, e.user.isEmpty() ? tr("unknown") : e.user,
                          e.host.isEmpty() ? tr("unknown") : e.host, e.port);
        if (!e.set)
            about << tr("This entry holds no parameter set.");
        hint = about.join(u'\n');
    }
    m_ui->hintLabel->setText(hint);
}

void HistoryDialog::loadChosen()
{
    const QList<const HistoryLine*> chosen = chosenLines();
    if (chosen.size() != 1 || !chosen.first()->newest.record.entry.set)
        return;
    m_chosen = chosen.first()->newest.record.entry;
    accept();
}
