// The "History..." dialog on a logbook of a test folder: one station's entries newest first
// with their index and what changed, old -> new; the filters and the folding of unchanged
// reads; an entry beside the set before it, two side by side with their differences marked;
// the entry chosen to load; and a station of a million entries opened by reading a screen.
#include "HistoryDialog.h"
#include "HistoryModel.h"
#include "LogEntry.h"
#include "Logbook.h"
#include "LongHistory.h"
#include "TestBytes.h"
#include "WidgetLookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSignalSpy>
#include <QTableView>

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

ParameterSet setOf(int seed)
{
    ParameterSet set{};
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = static_cast<std::uint8_t>(seed);
    return set;
}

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

QStringList row(const QTableWidget* table, int r)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << (table->item(r, c) ? table->item(r, c)->text() : QString());
    return texts;
}

QStringList row(const QTableView* table, int r)
{
    QStringList texts;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        texts << table->model()->index(r, c).data().toString();
    return texts;
}

// Waits until the model has read what it reads for now.
bool settled(HistoryModel& model)
{
    return QTest::qWaitFor([&] { return !model.reading(); }, 20000);
}

} // namespace

class TestHistoryDialog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Logbook> m_logbook;
    std::unique_ptr<HistoryDialog> m_dialog;
    ParameterSet m_written{};

    QTableView* entries() { return child<QTableView>(*m_dialog, "entryTable"); }
    QTableWidget* fields() { return child<QTableWidget>(*m_dialog, "fieldTable"); }
    QPushButton* load() { return child<QPushButton>(*m_dialog, "loadButton"); }
    QString hint() { return child<QLabel>(*m_dialog, "hintLabel")->text(); }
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
        m_written[20] = 0; // k0 from 257 to 1
        m_written[21] = 1;
        m_written[4] = 7; // alarm_k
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
        m_dialog = std::make_unique<HistoryDialog>(QStringLiteral("north"), *m_logbook);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        QVERIFY(settled(m_dialog->model()));
    }
    void cleanup()
    {
        m_dialog.reset();
        m_logbook.reset();
        QFile::remove(m_dir.filePath("logbook.sqlite"));
    }

    void listsTheStationsEntriesNewestFirst();
    void twoEntriesSideBySide();
    void loadsTheChosenEntry();
    void aStationWithoutEntries();
    void filtersAndFolding();
    void aMillionEntriesOpenWithAScreen();
    void aDamagedEntryIsShownAsSuch();
    void theClockGoingBackIsShown();
};

void TestHistoryDialog::listsTheStationsEntriesNewestFirst()
{
    QTableView* table = entries();
    QCOMPARE(table->model()->rowCount(), 5); // south's entry is not north's
    QCOMPARE(row(table, 0), (QStringList{"-0", "2026-03-04 08:00:00", "Read", "OK", "no change"}));
    QCOMPARE(row(table, 1), (QStringList{"", "2026-03-03 08:00:00", "Read", "no answer",
                                         "NUV does not respond!"}));
    QCOMPARE(row(table, 2), (QStringList{"", "2026-03-02 08:01:00", "Clock set", "OK",
                                         "Date and time set to 2026-03-02 08:01:00 UTC"}));
    QCOMPARE(row(table, 3), (QStringList{"-1", "2026-03-02 08:00:00", "Write", "OK",
                                         "alarm_k 1 → 7, k0 257 nT → 1 nT"}));
    QCOMPARE(row(table, 4), (QStringList{"-2", "2026-03-01 08:00:00", "Read", "OK", "first set"}));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("History of north"));
    // Who and from where, when shown.
    QVERIFY(table->model()->index(3, 0).data(Qt::ToolTipRole).toString().contains("nuvctl by"));
    // The newest is chosen from the start, its fields beside the set before it.
    QCOMPARE(fields()->columnCount(), 3);
    QCOMPARE(fields()->horizontalHeaderItem(1)->text(), QStringLiteral("Before"));
    QCOMPARE(field("k0"), std::make_pair(QStringList{"k0", "1 nT", "1 nT"}, false));
    QVERIFY(load()->isEnabled());

    choose({3}); // the write: old -> new
    QCOMPARE(field("k0"), std::make_pair(QStringList{"k0", "257 nT", "1 nT"}, true));
    QCOMPARE(field("alarm_k"), std::make_pair(QStringList{"alarm_k", "1", "7"}, true));
    QCOMPARE(field("k1"), std::make_pair(QStringList{"k1", "257 nT", "257 nT"}, false));
}

void TestHistoryDialog::twoEntriesSideBySide()
{
    choose({4, 3}); // the first read and the write, the older first
    QCOMPARE(fields()->columnCount(), 3);
    QCOMPARE(fields()->horizontalHeaderItem(1)->text(), QStringLiteral("2026-03-01 08:00:00"));
    QCOMPARE(fields()->horizontalHeaderItem(2)->text(), QStringLiteral("2026-03-02 08:00:00"));
    QCOMPARE(field("k0"), std::make_pair(QStringList{"k0", "257 nT", "1 nT"}, true));
    QCOMPARE(field("alarm_k"), std::make_pair(QStringList{"alarm_k", "1", "7"}, true));
    QCOMPARE(field("k1"), std::make_pair(QStringList{"k1", "257 nT", "257 nT"}, false));
    QCOMPARE(field("reserved 0"), std::make_pair(QStringList{"reserved 0", "01", "01"}, false));
    QCOMPARE(hint(), QStringLiteral("Differ: alarm_k, k0"));
    QVERIFY(!load()->isEnabled()); // one set at a time goes into the form

    choose({0, 3}); // the same set twice
    QCOMPARE(hint(), QStringLiteral("The two sets are the same."));
    QCOMPARE(field("k0").second, false);

    choose({0, 3, 4});
    QCOMPARE(fields()->rowCount(), 0);
    QCOMPARE(hint(), QStringLiteral("Choose at most two entries to compare them."));

    choose({1}); // a read that failed
    QCOMPARE(fields()->rowCount(), 0);
    QVERIFY(hint().contains(QStringLiteral("This entry holds no parameter set.")));
    QVERIFY(!load()->isEnabled());
}

void TestHistoryDialog::loadsTheChosenEntry()
{
    choose({4});
    QVERIFY(load()->isEnabled());
    load()->click();
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(m_dialog->chosen());
    QCOMPARE(m_dialog->chosen()->timeText(), QStringLiteral("2026-03-01T08:00:00.000Z"));
    QCOMPARE(toBytes(*m_dialog->chosen()->set), toBytes(setOf(1)));

    // Closed without loading: nothing chosen.
    HistoryDialog again(QStringLiteral("north"), *m_logbook);
    again.show();
    child<QDialogButtonBox>(again, "buttonBox")->button(QDialogButtonBox::Close)->click();
    QCOMPARE(again.result(), int(QDialog::Rejected));
    QVERIFY(!again.chosen());
}

void TestHistoryDialog::aStationWithoutEntries()
{
    HistoryDialog empty(QStringLiteral("east"), *m_logbook);
    QVERIFY(settled(empty.model()));
    QCOMPARE(empty.model().rowCount(), 0);
    QVERIFY(child<QLabel>(empty, "introLabel")->text().contains("nothing of east"));
    QVERIFY(!child<QPushButton>(empty, "loadButton")->isEnabled());
}

void TestHistoryDialog::filtersAndFolding()
{
    // More reads of north that find it as it was, and a read that finds it changed.
    ParameterSet changed = m_written;
    changed[4] = 2;
    QVERIFY(!m_logbook
                 ->record(QList<LogEntry>{
                     entry("2026-03-05T08:00:00Z", "north", LogOperation::Read, LogOutcome::Ok, "",
                           m_written),
                     entry("2026-03-06T08:00:00Z", "north", LogOperation::Read, LogOutcome::Ok, "",
                           m_written),
                     entry("2026-03-07T08:00:00Z", "north", LogOperation::Read, LogOutcome::Ok, "",
                           changed),
                 })
                 .failed());
    auto* kind = child<QComboBox>(*m_dialog, "kindBox");
    auto* changes = child<QCheckBox>(*m_dialog, "changesBox");
    auto* since = child<QDateEdit>(*m_dialog, "sinceEdit");
    auto* until = child<QDateEdit>(*m_dialog, "untilEdit");
    HistoryModel& model = m_dialog->model();
    const auto column = [&](int c) {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts << model.index(r, c).data().toString();
        return texts;
    };
    struct Case
    {
        const char* name;
        int kind;
        bool changes;
        QDate since, until;
        QStringList times;
        QStringList what;
    };
    const QDate any(2000, 1, 1);
    const QList<Case> cases = {
        {"every read",
         1,
         false,
         any,
         any,
         {"2026-03-07 08:00:00", "2026-03-06 08:00:00", "2026-03-05 08:00:00",
          "2026-03-04 08:00:00", "2026-03-03 08:00:00", "2026-03-01 08:00:00"},
         {"alarm_k 7 → 2", "no change", "no change", "no change", "NUV does not respond!",
          "first set"}},
        {"folded: three unchanged reads one line",
         0,
         true,
         any,
         any,
         {"2026-03-07 08:00:00", "2026-03-06 08:00:00", "2026-03-03 08:00:00",
          "2026-03-02 08:01:00", "2026-03-02 08:00:00", "2026-03-01 08:00:00"},
         {"alarm_k 7 → 2", "no change in 3 reads since 2026-03-04 08:00:00",
          "NUV does not respond!", "Date and time set to 2026-03-02 08:01:00 UTC",
          "alarm_k 1 → 7, k0 257 nT → 1 nT", "first set"}},
        {"writes", 2, true, any, any, {"2026-03-02 08:00:00"}, {"alarm_k 1 → 7, k0 257 nT → 1 nT"}},
        {"clock sets",
         3,
         true,
         any,
         any,
         {"2026-03-02 08:01:00"},
         {"Date and time set to 2026-03-02 08:01:00 UTC"}},
        {"from a day to a day",
         0,
         true,
         QDate(2026, 3, 2),
         QDate(2026, 3, 5),
         {"2026-03-05 08:00:00", "2026-03-03 08:00:00", "2026-03-02 08:01:00",
          "2026-03-02 08:00:00"},
         {"no change in 2 reads since 2026-03-04 08:00:00", "NUV does not respond!",
          "Date and time set to 2026-03-02 08:01:00 UTC", "alarm_k 1 → 7, k0 257 nT → 1 nT"}},
    };
    for (const Case& c : cases) {
        kind->setCurrentIndex(c.kind);
        changes->setChecked(c.changes);
        since->setDate(c.since);
        until->setDate(c.until);
        QVERIFY(settled(model));
        QVERIFY2(model.complete(), c.name);
        QCOMPARE(column(HistoryModel::TimeColumn), c.times);
        QCOMPARE(column(HistoryModel::ChangedColumn), c.what);
    }
    // The index of a set goes by all the station's sets, whatever is shown.
    kind->setCurrentIndex(2);
    QVERIFY(settled(model));
    QCOMPARE(model.index(0, HistoryModel::IndexColumn).data().toString(), QStringLiteral("-4"));
    // The filters have names and labels a screen reader says.
    for (const char* name : {"stationBox", "kindBox", "sinceEdit", "untilEdit"})
        QVERIFY2(!child<QWidget>(*m_dialog, name)->accessibleName().isEmpty(), name);
}

void TestHistoryDialog::aMillionEntriesOpenWithAScreen()
{
    // Under the sanitizers a tenth: the fixture is the same, the reading only slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr qint64 Count = 100000;
#else
    constexpr qint64 Count = 1000000;
#endif
    QTemporaryDir dir;
    const Logbook logbook(dir.filePath("logbook.sqlite"));
    QVERIFY(fillLongHistory(logbook, Count));
    HistoryDialog dialog(QStringLiteral("station0"), logbook);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(settled(dialog.model()));
    HistoryModel& model = dialog.model();
    const int screen =
        child<QTableView>(dialog, "entryTable")->viewport()->height() /
        child<QTableView>(dialog, "entryTable")->verticalHeader()->defaultSectionSize();
    QVERIFY2(model.rowCount() >= screen, qPrintable(QString::number(model.rowCount())));
    QVERIFY(!model.complete());
    // A screen and a little more was read, not the logbook.
    QVERIFY2(model.rowsRead() < 1000, qPrintable(QString::number(model.rowsRead())));
    QCOMPARE(model.index(0, HistoryModel::IndexColumn).data().toString(), QStringLiteral("-0"));
    // Scrolling to the end of what is there reads more.
    const int before = model.rowCount();
    child<QTableView>(dialog, "entryTable")->scrollToBottom();
    QVERIFY(QTest::qWaitFor([&] { return model.rowCount() > before; }, 20000));
    QVERIFY(model.rowsRead() < 5000);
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
    m_dialog->show();
    QVERIFY(settled(m_dialog->model()));
    QTableView* table = entries();
    // It keeps its place as north@-1, said damaged.
    QCOMPARE(row(table, 3),
             (QStringList{"-1", "2026-03-02 08:00:00", "Write", "OK",
                          "Damaged, never used: its checksum does not match what it holds"}));
    // It is no set: the read after it changed what the first read had.
    QCOMPARE(row(table, 0).last(), QStringLiteral("alarm_k 1 → 7, k0 257 nT → 1 nT"));
    // The same when the damaged set is not on the page: the set before is the first read's.
    Logbook::Selection north;
    north.stations << QStringLiteral("north");
    const Logbook::Page page = m_logbook->newest(north, {}, 1);
    QCOMPARE(page.entries.size(), 1);
    QVERIFY(page.entries[0].before);
    QCOMPARE(toBytes(*page.entries[0].before), toBytes(setOf(1)));
    // Nor is it loaded or compared.
    choose({3});
    QVERIFY(!load()->isEnabled());
    QVERIFY(hint().contains(QStringLiteral("This entry holds no parameter set.")));
}

void TestHistoryDialog::theClockGoingBackIsShown()
{
    // Recorded after the others with a time before theirs.
    QVERIFY(!m_logbook
                 ->record(entry("2026-03-03T12:00:00Z", "north", LogOperation::Read, LogOutcome::Ok,
                                "Parameter read successful...", m_written))
                 .failed());
    m_dialog = std::make_unique<HistoryDialog>(QStringLiteral("north"), *m_logbook);
    m_dialog->show();
    QVERIFY(settled(m_dialog->model()));
    QTableView* table = entries();
    // Still first, as the newest recorded, the read before folded into its line; the line
    // shows the mark.
    QCOMPARE(row(table, 0).mid(0, 2),
             (QStringList{"-0 … -1", "2026-03-03 12:00:00 (the PC's clock went back)"}));
    QCOMPARE(row(table, 1).mid(1, 1), (QStringList{"2026-03-03 08:00:00"}));
    // Every read a line: the mark is the newest's alone.
    child<QCheckBox>(*m_dialog, "changesBox")->setChecked(false);
    QVERIFY(settled(m_dialog->model()));
    QCOMPARE(row(table, 0).mid(0, 2),
             (QStringList{"-0", "2026-03-03 12:00:00 (the PC's clock went back)"}));
    QCOMPARE(row(table, 1).mid(0, 2), (QStringList{"-1", "2026-03-04 08:00:00"}));
    // A fold never hides the mark: an unchanged read after the clock went back begins a line.
    QVERIFY(!m_logbook
                 ->record(entry("2026-03-05T08:00:00Z", "north", LogOperation::Read, LogOutcome::Ok,
                                "Parameter read successful...", m_written))
                 .failed());
    child<QCheckBox>(*m_dialog, "changesBox")->setChecked(true);
    QVERIFY(settled(m_dialog->model()));
    QCOMPARE(row(table, 0).mid(0, 2), (QStringList{"-0", "2026-03-05 08:00:00"}));
    QCOMPARE(row(table, 1).mid(0, 2),
             (QStringList{"-1 … -2", "2026-03-03 12:00:00 (the PC's clock went back)"}));
    Logbook::Selection selection;
    selection.stations << QStringLiteral("north");
    // The last entry of a page is marked too: the page reads the entry before it.
    const Logbook::Page first = m_logbook->newest(selection, {}, 2);
    QCOMPARE(first.entries.size(), 2);
    QVERIFY(!first.entries[0].record.clockWentBack);
    QVERIFY(first.entries[1].record.clockWentBack);
    QVERIFY(!first.next.end);
    const Logbook::Page second = m_logbook->newest(selection, first.next, 1);
    QCOMPARE(second.entries.size(), 1);
    QCOMPARE(second.entries[0].record.entry.timeText(), QStringLiteral("2026-03-04T08:00:00.000Z"));
    QVERIFY(!second.entries[0].record.clockWentBack);
}

QTEST_MAIN(TestHistoryDialog)
#include "tst_historydialog.moc"
