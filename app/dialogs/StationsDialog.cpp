#include "StationsDialog.h"

#include "ConfigFile.h"
#include "EComPort.h"
#include "ShownText.h"
#include "StationTableDelegate.h"
#include "WindowDialogs.h"
#include "ui_StationsDialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

namespace {

// Holds, in the name cell, the name the station had when read. Typing changes only the cell's
// text, so this survives a rename; it is empty for an added row.
constexpr int FormerNameRole = Qt::UserRole;
const QString SizeSection = QStringLiteral("StationsDialog");
const QString SizeKey = QStringLiteral("size");

// The order is relied on: addRow() indexes its array of texts with these values and loops from the
// first to the last.
enum Column
{
    NameColumn,
    PortColumn,
    NoteColumn
};

} // namespace

StationsDialog::StationsDialog(StationBook& book, WindowDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::StationsDialog>()), m_book(book),
      m_dialogs(dialogs)
{
    m_ui->setupUi(this);
    // Alt+S, in every language: the standard button's own text has no letter to press.
    m_ui->buttonBox->button(QDialogButtonBox::Save)->setText(tr("&Save"));
    connect(m_ui->addButton, &QPushButton::clicked, this, &StationsDialog::addStation);
    connect(m_ui->removeButton, &QPushButton::clicked, this, &StationsDialog::removeStation);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &StationsDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &StationsDialog::reject);
    // A port cut short shows its beginning and its end; the whole text is the tooltip.
    connect(m_ui->stationTable, &QTableWidget::itemChanged, this,
            [](QTableWidgetItem* item) { item->setToolTip(item->text()); });
    // The three columns share the width, and grow with the dialog: a name of a few words
    // has the room of a port.
    QHeaderView* header = m_ui->stationTable->horizontalHeader();
    for (int column = NameColumn; column <= NoteColumn; ++column)
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    header->setMinimumSectionSize(fontMetrics().averageCharWidth() * 12);
    m_ui->introLabel->setText(introText());
    m_ui->stationTable->setItemDelegate(new StationTableDelegate(
        NameColumn, PortColumn,
        [this] {
            QStringList names;
            try {
                for (const SerialPortEntry& entry : m_ports->ports())
                    names << entry.name;
            } catch (const EComPort&) {
                // No list: the port is typed.
            }
            return names;
        },
        [this](int row, const QString& text) { checkRows(false, row, text); },
        [this](const QString& current) { return m_dialogs.askNetworkPort(current); }, this));
    // Every row once a cell is done with, so a problem is seen where it was made.
    connect(m_ui->stationTable, &QTableWidget::itemChanged, this, [this] { checkRows(false); });

    // What is on disk now, and what of it is not shown.
    m_book.load();
    m_read = m_book.stations();
    QList<StationBook::Row> rows;
    for (const Station& station : std::as_const(m_read))
        rows.append({station.name, station});
    fill(rows, {});
    restoreSize();
}

StationsDialog::~StationsDialog() = default;

QString StationsDialog::introText()
{
    // A line may break after the "//" of a network port: a word joiner there keeps each
    // form whole.
    const auto whole = [](QString form) {
        return form.replace(QStringLiteral("//"), QStringLiteral("//\u2060"));
    };
    return tr("A name for each NUV's port: a device, a path, %1 or %2. The window and nuvctl "
              "share these stations.")
        .arg(whole(QStringLiteral("socket://HOST:PORT")),
             whole(QStringLiteral("rfc2217://HOST:PORT")));
}

void StationsDialog::showProblem(const QString& problem)
{
    QStringList texts;
    if (!problem.isEmpty())
        texts << ShownText::sentence(problem);
    if (!m_bookNote.isEmpty())
        texts << m_bookNote;
    m_ui->problemLabel->setText(texts.join(QStringLiteral("\n\n")));
}

bool StationsDialog::checkRows(bool saving, int typedRow, const QString& typed)
{
    const QTableWidget* table = m_ui->stationTable;
    // Names the file holds but the table does not show are taken too.
    QList<Station> taken;
    for (const QString& name : m_book.unusedNames())
        taken.append({name, {}, {}});
    for (int row = 0; row < table->rowCount(); ++row) {
        const auto text = [&](int column) {
            const QTableWidgetItem* item = table->item(row, column);
            return item ? item->text().trimmed() : QString();
        };
        Station station{row == typedRow ? typed.trimmed() : text(NameColumn), text(PortColumn),
                        text(NoteColumn)};
        if (station.name.isEmpty() && station.port.isEmpty() && station.note.isEmpty())
            continue;
        // A row being filled in needs no port yet; Save asks for it.
        const bool typing = !saving && station.port.isEmpty();
        if (typing)
            station.port = QStringLiteral("-");
        QString problem = StationBook::check(station, taken);
        const QTableWidgetItem* nameItem = table->item(row, NameColumn);
        const QString former = nameItem ? nameItem->data(FormerNameRole).toString() : QString();
        const Station* before = nullptr;
        for (const Station& read : std::as_const(m_read))
            if (read.name == former)
                before = &read;
        // A port typed here must read as a port wherever the name is used.
        if (problem.isEmpty() && !typing && (!before || before->port != station.port))
            problem = StationBook::checkPort(station.port);
        if (!problem.isEmpty()) {
            m_problemRow = row;
            showProblem(problem);
            if (nameItem)
                m_ui->stationTable->scrollToItem(nameItem, QAbstractItemView::EnsureVisible);
            return false;
        }
        taken.append(station);
    }
    m_problemRow = -1;
    showProblem({});
    return true;
}

void StationsDialog::fill(const QList<StationBook::Row>& rows, const QString& note)
{
    QTableWidget* table = m_ui->stationTable;
    table->setRowCount(0);
    for (const StationBook::Row& row : rows)
        addRow(row);
    QStringList texts;
    if (!m_book.problems().isEmpty())
        texts << tr("Not shown here, and kept in the file as written:\n%1")
                     .arg(m_book.problems().join(u'\n'));
    if (!note.isEmpty())
        texts << note;
    m_bookNote = texts.join(QStringLiteral("\n\n"));
    showProblem({});
    m_ui->removeButton->setEnabled(table->rowCount() > 0);
}

void StationsDialog::restoreSize()
{
    // Room for a long port and a note from the start; the operator's own size after that.
    const QFontMetrics metrics = fontMetrics();
    QSize size =
        QSize(metrics.averageCharWidth() * 100, metrics.lineSpacing() * 26).expandedTo(sizeHint());
    ConfigFile settings;
    settings.load();
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{1,5})x(\d{1,5})$)"));
    const QRegularExpressionMatch stored = pattern.match(settings.value(SizeSection, SizeKey));
    if (stored.hasMatch())
        size = QSize(stored.captured(1).toInt(), stored.captured(2).toInt());
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableSize());
    // The minimum comes after the screen limit and so wins over it: a stored 0x0 still opens at a
    // usable size.
    size = size.expandedTo(minimumSizeHint());
    resize(size);
    m_restoredSize = size;
}

// Accepting and rejecting both end here. A size equal to the restored one is not written, so
// merely opening the dialog leaves the settings file alone.
void StationsDialog::done(int result)
{
    if (size() != m_restoredSize)
        ConfigFile().write(SizeSection,
                           {{SizeKey, QStringLiteral("%1x%2").arg(width()).arg(height())}});
    QDialog::done(result);
}

void StationsDialog::addRow(const StationBook::Row& row)
{
    QTableWidget* table = m_ui->stationTable;
    // With the table's signals blocked, the itemChanged handler does not run for new cells, which
    // is why the tooltip is set by hand below.
    const QSignalBlocker quiet(table);
    const int index = table->rowCount();
    table->insertRow(index);
    const QString texts[] = {row.station.name, row.station.port, row.station.note};
    for (int column = NameColumn; column <= NoteColumn; ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        item->setToolTip(texts[column]);
        table->setItem(index, column, item);
    }
    table->item(index, NameColumn)->setData(FormerNameRole, row.formerName);
}

QList<StationBook::Row> StationsDialog::rows() const
{
    QList<StationBook::Row> rows;
    const QTableWidget* table = m_ui->stationTable;
    for (int row = 0; row < table->rowCount(); ++row) {
        const auto text = [&](int column) {
            const QTableWidgetItem* item = table->item(row, column);
            // A cell may have no item; it reads as empty text.
            return item ? item->text().trimmed() : QString();
        };
        const Station station{text(NameColumn), text(PortColumn), text(NoteColumn)};
        // Clearing all three cells of a station therefore leaves it out of what is saved, as
        // removing its row does.
        if (station.name.isEmpty() && station.port.isEmpty() && station.note.isEmpty())
            continue;
        const QTableWidgetItem* name = table->item(row, NameColumn);
        rows.append({name ? name->data(FormerNameRole).toString() : QString(), station});
    }
    return rows;
}

QString StationsDialog::problem() const
{
    return m_ui->problemLabel->text();
}

void StationsDialog::addStation()
{
    // An empty row has an empty former name, which marks the station as new.
    addRow({});
    QTableWidget* table = m_ui->stationTable;
    const int row = table->rowCount() - 1;
    table->setCurrentCell(row, NameColumn);
    table->editItem(table->item(row, NameColumn));
    m_ui->removeButton->setEnabled(true);
}

void StationsDialog::removeStation()
{
    QTableWidget* table = m_ui->stationTable;
    // The current row is -1 when no cell is current. Only the table changes here; the book keeps
    // the station until the dialog is saved.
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
    const QList<StationBook::Row> edited = rows();
    if (!checkRows(true)) {
        table->selectRow(m_problemRow);
        return;
    }

    // The book keeps what was read until the edit is written.
    StationBook written = m_book;
    written.setRows(edited);
    if (written.save()) {
        m_book = written;
        QDialog::accept();
        return;
    }
    if (!written.changedMeanwhile()) {
        m_ui->problemLabel->setText(
            tr("The stations could not be saved: %1").arg(written.saveProblem()));
        return;
    }
    if (m_dialogs.ask(tr("Stations"),
                      tr("%1 was changed since this dialog read it (by another window, nuvctl "
                         "or an editor). Saving now would undo that change.\n\nRead it again? "
                         "Your changes are kept and shown on top of it; nothing is saved until "
                         "you press Save again.")
                          .arg(m_book.path())))
        readAgain(edited);
    else
        m_ui->problemLabel->setText(tr("Nothing was saved: %1 was changed since this dialog "
                                       "read it.")
                                        .arg(m_book.path()));
}

// The order matters: carryOver() needs the fresh book together with the stations of the former
// read, so m_read may be replaced only after it. From then on m_read is the state the next save
// compares ports with.
void StationsDialog::readAgain(const QList<StationBook::Row>& rows)
{
    m_book.load();
    const QList<StationBook::Row> carried = m_book.carryOver(m_read, rows);
    m_read = m_book.stations();
    fill(carried, tr("The book was read again: your changes are shown on top of what it holds "
                     "now. Save saves them."));
}
