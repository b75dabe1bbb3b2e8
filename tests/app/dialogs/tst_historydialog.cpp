// The "History..." dialog on a logbook of a test folder: one station's entries newest first
// with what changed, two entries side by side with their differences marked, and the entry
// chosen to load.
#include "HistoryDialog.h"
#include "LogEntry.h"
#include "Logbook.h"
#include "TestBytes.h"
#include "WidgetLookup.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fills the whole set with one byte value. A field of two bytes then reads as 257 times the seed:
// setOf(1) gives 1 * 256 + 1 = 257.
ParameterSet setOf(int seed)
{
    ParameterSet set{};
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = static_cast<std::uint8_t>(seed);
    return set;
}

// The time text ends in "Z" and is therefore read as UTC, whatever the zone of the machine.
// Without the last argument the entry holds no parameter set, as for a clock set or a failed read.
LogEntry entry(const char* utc, const QString& station, QLatin1String operation,
               QLatin1String outcome, const QString& message,
               std::optional<ParameterSet> set = std::nullopt)
{
    LogEntry e;
    e.timeMs = QDateTime::fromString(QLatin1String(utc), Qt::ISODate).toMSecsSinceEpoch();
    e.frontEnd = LogFrontEnd::Nuvctl;
    e.operation = operation;
    e.station = station;
    e.port = QStringLiteral("/dev/pts/7");
    e.outcome = outcome;
    e.message = message;
    e.set = set;
    return e;
}

// A cell without an item reads as an empty text, so an expected "" matches both a missing and a
// blank cell.
QStringList row(const QTableWidget* table, int r)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << (table->item(r, c) ? table->item(r, c)->text() : QString());
    return texts;
}

} // namespace

class TestHistoryDialog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Logbook> m_logbook;
    // Declared after the logbook it was given, so it is destroyed first.
    std::unique_ptr<HistoryDialog> m_dialog;
    ParameterSet m_written{};

    // Looked up anew at each call, because every test has its own dialog and a stored pointer
    // would outlive it.
    QTableWidget* entries() { return child<QTableWidget>(*m_dialog, "entryTable"); }
    QTableWidget* fields() { return child<QTableWidget>(*m_dialog, "fieldTable"); }
    QPushButton* load() { return child<QPushButton>(*m_dialog, "loadButton"); }
    QString hint() { return child<QLabel>(*m_dialog, "hintLabel")->text(); }
    // Adds the rows one by one through the selection model, so several stay selected together.
    // Rows count from the newest entry: 0 is the read of March 4, 4 the read of March 1.
    void choose(const QList<int>& rows)
    {
        entries()->clearSelection();
        for (const int r : rows)
            entries()->selectionModel()->select(entries()->model()->index(r, 0),
                                                QItemSelectionModel::Select |
                                                    QItemSelectionModel::Rows);
    }
    // The field table's row of a field: its texts and whether it is marked.
    std::pair<QStringList, bool> field(const QString& name)
    {
        // Bold type in the name's cell is the mark of a difference. A name that is not in the
        // table gives an empty list and false, which no expected row of texts equals.
        for (int r = 0; r < fields()->rowCount(); ++r)
            if (fields()->item(r, 0)->text() == name)
                return {row(fields(), r), fields()->item(r, 0)->font().bold()};
        return {};
    }

private slots:
    void init()
    {
        m_logbook = std::make_unique<Logbook>(m_dir.filePath("logbook.sqlite"));
        m_written = setOf(1);
        // The high byte comes first: bytes 20 and 21 go from 1, 1 (256 + 1 = 257) to 0, 1 (which
        // is 1). Together with byte 4 these are the only differences from setOf(1), as byte 21
        // keeps its value.
        m_written[20] = 0; // k0 from 257 to 1
        m_written[21] = 1;
        m_written[4] = 7; // alarm_k
        // Six entries, five of them north's. The one of south has a quite different set and lies
        // between north's first two, so it would spoil the listed changes if stations were mixed.
        QVERIFY(!m_logbook
                     ->record(QList<LogEntry>{
                         entry("2026-03-01T08:00:00Z", "north", LogOperation::Read, LogOutcome::Ok,
                               "Parameter read successful...", setOf(1)),
                         entry("2026-03-01T09:00:00Z", "south", LogOperation::Read, LogOutcome::Ok,
                               "Parameter read successful...", setOf(9)),
                         entry("2026-03-02T08:00:00Z", "north", LogOperation::Write, LogOutcome::Ok,
                               "Parameter write successful...", m_written),
                         entry("2026-03-02T08:01:00Z", "north", LogOperation::Clock, LogOutcome::Ok,
                               "Date and time set to 2026-03-02 08:01:00 UTC"),
                         entry("2026-03-03T08:00:00Z", "north", LogOperation::Read,
                               LogOutcome::NoAnswer, "NUV does not respond!"),
                         entry("2026-03-04T08:00:00Z", "north", LogOperation::Read, LogOutcome::Ok,
                               "Parameter read successful...", m_written),
                     })
                     .failed());
        // Made only after the entries are in the book, so they are there for it to list.
        m_dialog = std::make_unique<HistoryDialog>(QStringLiteral("north"), *m_logbook);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    void cleanup()
    {
        // The dialog was given the logbook by reference, so it goes first; the file is removed
        // once the logbook is gone, and the next test records into an empty one.
        m_dialog.reset();
        m_logbook.reset();
        QFile::remove(m_dir.filePath("logbook.sqlite"));
    }

    void listsTheStationsEntriesNewestFirst();
    void twoEntriesSideBySide();
    void loadsTheChosenEntry();
    void aStationWithoutEntries();
    void aDamagedEntryIsShownAsSuch();
};

void TestHistoryDialog::listsTheStationsEntriesNewestFirst()
{
    QTableWidget* table = entries();
    QCOMPARE(table->rowCount(), 5); // south's entry is not north's
    // The changes are counted from the last entry that holds a set, here the write in row 3. The
    // failed read and the clock set between them are passed over.
    QCOMPARE(row(table, 0), (QStringList{"2026-03-04 08:00:00", "Read",
                                         "Parameter read successful...", "no change"}));
    QCOMPARE(row(table, 1),
             (QStringList{"2026-03-03 08:00:00", "Read", "NUV does not respond!", ""}));
    QCOMPARE(row(table, 2), (QStringList{"2026-03-02 08:01:00", "Clock set",
                                         "Date and time set to 2026-03-02 08:01:00 UTC", ""}));
    // Against the first read, alarm_k went from 1 to 7 and k0 from 257 to 1.
    QCOMPARE(row(table, 3), (QStringList{"2026-03-02 08:00:00", "Write",
                                         "Parameter write successful...", "alarm_k, k0"}));
    // North has no earlier set to compare this one with.
    QCOMPARE(row(table, 4), (QStringList{"2026-03-01 08:00:00", "Read",
                                         "Parameter read successful...", "first set"}));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("History of north"));
    // The newest is chosen from the start, its fields shown.
    QCOMPARE(fields()->columnCount(), 2);
    // One column for the field names and one for the chosen entry; 1 nT is k0 of the newest set.
    QCOMPARE(field("k0").first, (QStringList{"k0", "1 nT"}));
    QVERIFY(load()->isEnabled());
}

void TestHistoryDialog::twoEntriesSideBySide()
{
    // Selected oldest first on purpose: the columns below still put the newer entry on the left.
    choose({4, 3}); // the first read and the write
    QCOMPARE(fields()->columnCount(), 3);
    QCOMPARE(fields()->horizontalHeaderItem(1)->text(), QStringLiteral("2026-03-02 08:00:00"));
    QCOMPARE(fields()->horizontalHeaderItem(2)->text(), QStringLiteral("2026-03-01 08:00:00"));
    QCOMPARE(field("k0"), std::make_pair(QStringList{"k0", "1 nT", "257 nT"}, true));
    QCOMPARE(field("alarm_k"), std::make_pair(QStringList{"alarm_k", "7", "1"}, true));
    // Both bytes of k1 are 1 in either set, so the row is listed for comparison but not marked.
    QCOMPARE(field("k1"), std::make_pair(QStringList{"k1", "257 nT", "257 nT"}, false));
    QCOMPARE(field("reserved 0"), std::make_pair(QStringList{"reserved 0", "01", "01"}, false));
    QCOMPARE(hint(), QStringLiteral("Differ: alarm_k, k0"));
    QVERIFY(!load()->isEnabled()); // one set at a time goes into the form

    // Rows 0 and 3 both hold m_written, once as read and once as written.
    choose({0, 3}); // the same set twice
    QCOMPARE(hint(), QStringLiteral("The two sets are the same."));
    QCOMPARE(field("k0").second, false);

    // With three entries chosen the table is emptied, so no earlier comparison stays on view
    // beside the hint.
    choose({0, 3, 4});
    QCOMPARE(fields()->rowCount(), 0);
    QCOMPARE(hint(), QStringLiteral("Choose at most two entries to compare them."));

    choose({1}); // a read that failed
    QCOMPARE(fields()->rowCount(), 0);
    QCOMPARE(hint(), QStringLiteral("This entry holds no parameter set."));
    QVERIFY(!load()->isEnabled());
}

void TestHistoryDialog::loadsTheChosenEntry()
{
    // The oldest entry, not the newest that is selected from the start, so the result shows that
    // the operator's choice is what gets loaded.
    choose({4});
    QVERIFY(load()->isEnabled());
    load()->click();
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    // chosen() may be empty, so it is checked before the lines below dereference it.
    QVERIFY(m_dialog->chosen());
    QCOMPARE(m_dialog->chosen()->timeText(), QStringLiteral("2026-03-01T08:00:00.000Z"));
    QCOMPARE(toBytes(*m_dialog->chosen()->set), toBytes(setOf(1)));

    // Closed without loading: nothing chosen.
    HistoryDialog again(QStringLiteral("north"), *m_logbook);
    again.show();
    child<QDialogButtonBox>(again, "buttonBox")->button(QDialogButtonBox::Close)->click();
    QCOMPARE(again.result(), int(QDialog::Rejected));
    // The newest entry is selected as the dialog opens, so a selection alone must not count as
    // chosen; only the load button makes it so.
    QVERIFY(!again.chosen());
}

void TestHistoryDialog::aStationWithoutEntries()
{
    // Uses the same filled logbook, so the empty table comes from the station's name and not from
    // an empty book.
    HistoryDialog empty(QStringLiteral("east"), *m_logbook);
    QCOMPARE(child<QTableWidget>(empty, "entryTable")->rowCount(), 0);
    QVERIFY(child<QLabel>(empty, "introLabel")->text().contains("nothing of east"));
    QVERIFY(!child<QPushButton>(empty, "loadButton")->isEnabled());
}

void TestHistoryDialog::aDamagedEntryIsShownAsSuch()
{
    m_dialog.reset();
    {
        // The write's bytes changed on the disk after it was recorded.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "damage");
        db.setDatabaseName(m_dir.filePath("logbook.sqlite"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("UPDATE entry SET bytes = CAST(substr(bytes, 1, 10) || x'ff' || "
                           "substr(bytes, 12) AS BLOB) WHERE id = 3"));
    }
    QSqlDatabase::removeDatabase("damage");
    m_dialog = std::make_unique<HistoryDialog>(QStringLiteral("north"), *m_logbook);
    QTableWidget* table = entries();
    QCOMPARE(row(table, 3),
             (QStringList{"2026-03-02 08:00:00", "Write", "Parameter write successful...",
                          "Damaged, never used: its checksum does not match what it holds"}));
    // It is no set: the read after it changed what the first read had.
    QCOMPARE(row(table, 0).last(), QStringLiteral("alarm_k, k0"));
}

QTEST_MAIN(TestHistoryDialog)
#include "tst_historydialog.moc"
