// The window's logbook: every read, write and clock set and every load and save leaves its
// entry, with the bytes; a logbook it cannot write or a damaged one never stands in a
// transfer's way and is said once; "History..." loads a set of the logbook as if read from
// its station, and is off during a transfer.
#include "ComComboBox.h"
#include "FileSizeLimit.h"
#include "LogEntry.h"
#include "Logbook.h"
#include "NoPauses.h"
#include "Pacer.h"
#include "ParameterSet.h"
#include "RecordingDialogs.h"
#include "Resource.h"
#include "SerialPortList.h"
#include "SimulatedNuv.h"
#include "StationBook.h"
#include "TestBytes.h"
#include "TestFiles.h"
#include "TestSets.h"
#include "WidgetLookup.h"
#include "mainfrm.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

// Keeps this machine's ports out of the box, so its count depends on the station book and the
// network entry alone.
class NoPorts : public SerialPortList
{
public:
    QList<SerialPortEntry> ports() const override { return {}; }
};

// The times given end in Z, so the result does not depend on this machine's time zone.
qint64 at(const char* utc)
{
    return QDateTime::fromString(QLatin1String(utc), Qt::ISODate).toMSecsSinceEpoch();
}

// An entry as one line: what the test expects of it, the bytes in hex.
QString described(const LogEntry& e)
{
    // Time, user and host are left out, since they change from run to run. Empty fields stay as
    // neighbouring bars, and "-" marks an entry without a set.
    return QStringList{
        e.frontEnd, e.operation,
        e.station,  e.port,
        e.file,     e.outcome,
        e.message,  e.set ? QString::fromLatin1(toBytes(*e.set).toHex()) : QStringLiteral("-")}
        .join(u'|');
}

} // namespace

class TestWindowLogbook : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimulatedNuv> m_north;
    std::unique_ptr<SimulatedNuv> m_south;
    std::unique_ptr<TMain> m_window;
    NoPauses m_noPauses;
    NoPorts m_ports;
    RecordingDialogs m_dialogs;
    // Held by pointer so that init() can give each case a fresh folder.
    std::unique_ptr<QTemporaryDir> m_dir;

    // The :: is needed: inside the class the plain name would find this member and not the helper
    // from WidgetLookup.h.
    template <typename W> W* child(const char* name) { return ::child<W>(*m_window, name); }
    // click() calls the connected slots directly, so the transfer is over, messages answered, when
    // it returns. The entry may still be waiting in the logbook's queue.
    void click(const char* button) { child<QPushButton>(button)->click(); }
    void trigger(const char* action) { child<QAction>(action)->trigger(); }
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString logbookPath() const { return path("data/NUV_Ini/logbook.sqlite"); }
    QStatusBar* statusBar() { return child<QStatusBar>("StatusBar1"); }
    // A text that is not in the box fails the test and leaves the choice as it was. The failed
    // check returns from this helper, not from the test that called it.
    void choose(const QString& text)
    {
        ComComboBox* box = m_window->comComboBox();
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
        // setCurrentIndex() alone does not emit activated(), which Qt keeps for a choice made by
        // the user.
        emit box->activated(index); // as the operator's pick
    }
    // Waits first, because the window records through a queue and the file could lack the latest
    // entries. It needs a living window.
    QList<LogEntry> recorded()
    {
        m_window->logbook().waitUntilRecorded();
        QList<LogEntry> entries;
        for (const Logbook::Record& record : Logbook(logbookPath()).entries().records)
            entries << record.entry;
        return entries;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The book and the remembered choice live in a folder of this case's, never the user's.
        qputenv("XDG_CONFIG_HOME", path("config").toLocal8Bit());
        m_north = std::make_unique<SimulatedNuv>();
        m_south = std::make_unique<SimulatedNuv>();
        m_north->setParameterSet(setOf(0x10));
        m_south->setParameterSet(setOf(0x40));
        StationBook book;
        // Saved before the window is made, with the simulated ports as the stations' ports, so
        // that choosing "north" leads to m_north.
        book.setStations({{"north", m_north->portName(), {}}, {"south", m_south->portName(), {}}});
        QVERIFY(book.save());

        // A new record drops the answers, notes and messages of the case before. It must be in
        // place before the window is given it.
        m_dialogs = RecordingDialogs();
        m_window = std::make_unique<TMain>();
        m_window->comComboBox()->setPortList(m_ports);
        m_window->setPacer(m_noPauses);
        m_window->setDialogs(m_dialogs);
        m_window->setLogbook(logbookPath());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // north, south and the network entry make 3. Tried repeatedly, since the box may be filled
        // only after the window is shown.
        QTRY_COMPARE(m_window->comComboBox()->count(), 3); // and the network entry
    }
    void cleanup()
    {
        // The window goes first, while the devices it talks to and the folder with its logbook
        // still exist. The folder goes last.
        m_window.reset();
        m_north.reset();
        m_south.reset();
        m_dir.reset();
    }

    void everyTransferAndFileLeavesItsEntry();
    void entriesWaitingWhenTheWindowClosesAreKept();
    void anEntryHasTheMomentOfTheTransfer();
    void aLogbookItCannotWriteIsSaidOnce_data();
    void aLogbookItCannotWriteIsSaidOnce();
    void aDamagedLogbookIsSetAsideAndSaid();
    void historyLoadsASetAsReadFromItsStation();
    void historyIsOffDuringATransfer();
    void theEntryIsInTheLogbookBeforeTheResultBox();
    void entriesTheLogbookCannotTakeAreKeptAndSaid();
    void aReadSaysWhetherTheStationHoldsItsSet();
};

// Runs each kind of operation once or more, with a failing read and a failing load among them, and
// compares the whole logbook in order, so an extra or missing entry fails too.
void TestWindowLogbook::everyTransferAndFileLeavesItsEntry()
{
    const QString north = m_north->portName();
    const QString south = m_south->portName();
    choose("north");
    click("Empfangen_Button");
    child<QLineEdit>("OffsetX_Edit")->setText("-12");
    click("Senden_Button");
    const ParameterSet sent = m_north->lastWritten();
    // -12 as one byte in two's complement: 256 - 12 = 244 = 0xF4. The device had 0x1E there.
    QCOMPARE(sent[14], 0xF4); // the edit went out
    child<QDateTimeEdit>("Uhrzeit_DateTimePicker")->setTime(QTime(13, 5, 9));
    click("Time_Button");
    child<QDateTimeEdit>("Datum_DateTimePicker")->setDate(QDate(2026, 5, 24));
    click("Date_Button");
    choose("south");
    // From here south gives no answer, so its read leaves an entry with the outcome no-answer and
    // no set.
    m_south->setFault(SimulatedNuv::Fault::Silent);
    click("Empfangen_Button");
    // Used up in order: the save to a.NUI, the load of the same file, and the load of a file that
    // does not exist.
    m_dialogs.fileAnswers = {path("a.NUI"), path("a.NUI"), path("none.NUI")};
    trigger("Menu_Speichern");
    const ParameterSet saved = m_window->parameterSet();
    trigger("Parametersatzladen");
    trigger("Parametersatzladen");

    const QString hex = QString::fromLatin1(toBytes(setOf(0x10)).toHex());
    const QString sentHex = QString::fromLatin1(toBytes(sent).toHex());
    const QString savedHex = QString::fromLatin1(toBytes(saved).toHex());
    QStringList lines;
    const QList<LogEntry> entries = recorded();
    for (const LogEntry& e : entries)
        lines << described(e);
    // The file entries have no station and no port although south is chosen at the time. Saving
    // and loading a.NUI must show the same bytes.
    QCOMPARE(lines,
             (QStringList{
                 "window|read|north|" + north + "||ok|Parameter read successful...|" + hex,
                 "window|write|north|" + north + "||ok|Parameter write successful...|" + sentHex,
                 "window|clock|north|" + north + "||ok|Time set to 13:05:09|-",
                 "window|clock|north|" + north + "||ok|Date set to 2026-05-24|-",
                 "window|read|south|" + south + "||no-answer|NUV does not respond!|-",
                 "window|file-save|||" + path("a.NUI") + "|ok||" + savedHex,
                 "window|file-load|||" + path("a.NUI") + "|ok||" + savedHex,
                 "window|file-load|||" + path("none.NUI") +
                     "|file-error|Error while loading parameter set!|-",
             }));
    // Stamped when each ended, in that order, by this user on this machine.
    for (qsizetype i = 1; i < entries.size(); ++i)
        QVERIFY(entries[i].timeMs >= entries[i - 1].timeMs);
    QVERIFY(!entries.first().user.isEmpty() && !entries.first().host.isEmpty());
}

void TestWindowLogbook::entriesWaitingWhenTheWindowClosesAreKept()
{
    choose("north");
    click("Empfangen_Button");
    m_dialogs.fileAnswers = {path("a.NUI")};
    trigger("Menu_Speichern");
    // Closed at once, before the queue had its turn.
    m_window.reset();
    // Read directly, as recorded() would go through the window that is gone. Nothing waited for
    // the queue either, so the closing window itself must have written both entries.
    const Logbook::Entries entries = Logbook(logbookPath()).entries();
    QCOMPARE(entries.records.size(), 2);
    QCOMPARE(entries.records[0].entry.operation, QString(LogOperation::Read));
    QCOMPARE(entries.records[1].entry.operation, QString(LogOperation::FileSave));
}

void TestWindowLogbook::anEntryHasTheMomentOfTheTransfer()
{
    // The operator reads the message a while before closing it.
    qint64 answered = 0;
    // The time is taken before the sleep. A stamp made after the message was closed would lie at
    // least about 400 ms past it and fail the check below.
    m_dialogs.noteAtMessage = [&] {
        answered = QDateTime::currentMSecsSinceEpoch();
        QTest::qSleep(400);
        return QString();
    };
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    choose("north");
    click("Empfangen_Button");
    const QList<LogEntry> entries = recorded();
    QCOMPARE(entries.size(), 1);
    QVERIFY2(entries[0].timeMs >= started && entries[0].timeMs <= answered,
             qPrintable(QStringLiteral("recorded at %1, answered at %2")
                            .arg(entries[0].timeMs - started)
                            .arg(answered - started)));
}

void TestWindowLogbook::aLogbookItCannotWriteIsSaidOnce_data()
{
    QTest::addColumn<bool>("full");
    // Even root cannot make a folder where a file stands.
    QTest::newRow("a data folder that cannot be made") << false;
    QTest::newRow("a full disk") << true;
}

void TestWindowLogbook::aLogbookItCannotWriteIsSaidOnce()
{
    QFETCH(bool, full);
    // The full disk needs a logbook that already exists and then cannot grow. The other row puts a
    // file in the folder's place, so the logbook cannot be created at all.
    if (full)
        QVERIFY(!Logbook(logbookPath()).record(LogEntry{}).failed());
    else
        QVERIFY(writeFile(path("data/NUV_Ini"), "a file where the folder should be\n"));
    QStringList said;
    // The status bar has other messages as well, so only those naming the logbook's path are
    // counted.
    connect(statusBar(), &QStatusBar::messageChanged, this, [&](const QString& text) {
        if (text.contains(logbookPath()))
            said << text;
    });
    choose("north");

    // Empty in the row without a full disk, where the reset() below does nothing.
    std::optional<FileSizeLimit> limit;
    if (full)
        limit.emplace(1000);
    click("Empfangen_Button");
    m_window->logbook().waitUntilRecorded();
    // Waits for the notice of the first failure, so that a second one can only come from the
    // second read.
    QTRY_COMPARE(said.size(), 1);
    // Another set than the first, so the comparison below proves that the second read took place.
    m_north->setParameterSet(setOf(0x20));
    click("Empfangen_Button");
    m_window->logbook().waitUntilRecorded();
    limit.reset();

    // Both reads did their work, and said so as always.
    QCOMPARE(toBytes(m_window->parameterSet()), toBytes(setOf(0x20)));
    QCOMPARE(m_dialogs.texts(), QStringList({Resource::ReadSuccessful, Resource::ReadSuccessful}));
    // Time for a late second notice to show up before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(said.size(), 1);
    QVERIFY2(said[0].startsWith("The logbook " + logbookPath() + " could not be written: "),
             qPrintable(said[0]));
}

void TestWindowLogbook::aDamagedLogbookIsSetAsideAndSaid()
{
    // 14 bytes repeated 500 times, 7000 in all, and none of it a database.
    const QByteArray damaged = QByteArray("not a logbook\n").repeated(500);
    QVERIFY(writeFile(logbookPath(), damaged));
    choose("north");
    click("Empfangen_Button");
    QCOMPARE(m_dialogs.lastText(), Resource::ReadSuccessful);
    m_window->logbook().waitUntilRecorded();
    // The notice may reach the status bar after the recording is done, so it is waited for.
    QTRY_VERIFY2(statusBar()->currentMessage().contains("a new logbook was started"),
                 qPrintable(statusBar()->currentMessage()));
    // The end of the name is left open by the pattern. Exactly one such file may exist, with the
    // damaged bytes unchanged.
    const QStringList aside =
        QDir(path("data/NUV_Ini")).entryList({"logbook.sqlite.damaged-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFile(path("data/NUV_Ini/" + aside[0])), damaged);
    // The read that met the damaged file is not lost: it is the first entry of the new logbook.
    const QList<LogEntry> entries = recorded();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(toBytes(*entries[0].set), toBytes(setOf(0x10)));
}

void TestWindowLogbook::historyLoadsASetAsReadFromItsStation()
{
    LogEntry read;
    read.timeMs = at("2026-03-01T10:00:00Z");
    read.frontEnd = LogFrontEnd::Nuvctl;
    read.operation = LogOperation::Read;
    read.station = "north";
    read.port = m_north->portName();
    read.outcome = LogOutcome::Ok;
    read.set = setOf(0x60);
    // A copy, so both entries share station, port and outcome and differ in time, operation and
    // set.
    LogEntry write = read;
    write.timeMs = at("2026-03-02T10:00:00Z");
    write.operation = LogOperation::Write;
    write.set = setOf(0x70);
    QVERIFY(!Logbook(logbookPath()).record(QList<LogEntry>{read, write}).failed());

    // The operator picks the older of north's two sets.
    m_dialogs.historyChoice = [](const QString& station, const Logbook& logbook) {
        const Logbook::Entries entries = logbook.entries({{station}, std::nullopt});
        return entries.records.size() == 2 ? std::optional(entries.records[0].entry) : std::nullopt;
    };
    choose("north");
    trigger("Menu_History");
    QCOMPARE(m_dialogs.historyStations, QStringList{"north"});
    QCOMPARE(toBytes(m_window->parameterSet()), toBytes(setOf(0x60)));
    // windowTitle() gives the text as it was set, with the [*] where Qt puts the mark of a
    // modified window.
    QCOMPARE(m_window->windowTitle(),
             "north (logbook 2026-03-01 10:00:00 UTC)[*] - " + Resource::Title.toString());
    QVERIFY(!m_window->isWindowModified());

    // As if read from north: south gets it only on the operator's word.
    choose("south");
    // One answer for each question: the first click is refused and writes nothing, the second is
    // allowed and south gets the set.
    m_dialogs.answers = {false, true};
    click("Senden_Button");
    QCOMPARE(m_dialogs.questions.size(), 1);
    QVERIFY(m_dialogs.questions[0].text.contains("read from north"));
    QCOMPARE(m_south->writesCompleted(), 0);
    click("Senden_Button");
    QCOMPARE(m_dialogs.questions.size(), 2);
    QCOMPARE(toBytes(m_south->lastWritten()), toBytes(setOf(0x60)));

    // Back to north's own station: no question.
    choose("north");
    // Loaded again, so that the form counts as read from north once more. The write to south was
    // recorded under south, so north still has its two entries.
    trigger("Menu_History");
    choose("north");
    click("Senden_Button");
    // Still the two questions from south: sending to the station the set came from asks nothing.
    QCOMPARE(m_dialogs.questions.size(), 2);
    QCOMPARE(toBytes(m_north->lastWritten()), toBytes(setOf(0x60)));

    // Cancelled: the form stays as it is.
    m_dialogs.historyChoice = {};
    child<QLineEdit>("OffsetX_Edit")->setText("77");
    trigger("Menu_History");
    QCOMPARE(child<QLineEdit>("OffsetX_Edit")->text(), QStringLiteral("77"));
    QCOMPARE(m_dialogs.historyStations.size(), 3);
}

void TestWindowLogbook::historyIsOffDuringATransfer()
{
    QAction* history = child<QAction>("Menu_History");
    // Called while the read's message is up, which is still within the transfer, so the note holds
    // the action's state at that moment. After the click the action must be on again.
    m_dialogs.noteAtMessage = [history] { return history->isEnabled() ? "on" : "off"; };
    choose("north");
    click("Empfangen_Button");
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages[0].note, QStringLiteral("off"));
    QVERIFY(history->isEnabled());
}

void TestWindowLogbook::theEntryIsInTheLogbookBeforeTheResultBox()
{
    // What another program (or this one after a kill -9) finds while the box is open.
    m_dialogs.noteAtMessage = [&] {
        QStringList lines;
        for (const Logbook::Record& record : Logbook(logbookPath()).entries().records)
            lines << record.entry.operation + u'|' + record.entry.outcome;
        return lines.join(u' ');
    };
    choose("north");
    click("Empfangen_Button");
    click("Senden_Button");
    m_south->setFault(SimulatedNuv::Fault::Silent);
    choose("south");
    click("Empfangen_Button");
    QCOMPARE(m_dialogs.messages.size(), 3);
    QCOMPARE(m_dialogs.messages[0].note, QStringLiteral("read|ok"));
    QCOMPARE(m_dialogs.messages[1].note, QStringLiteral("read|ok write|ok"));
    QCOMPARE(m_dialogs.messages[2].note, QStringLiteral("read|ok write|ok read|no-answer"));
    QCOMPARE(recorded().size(), 3); // and each once
}

void TestWindowLogbook::entriesTheLogbookCannotTakeAreKeptAndSaid()
{
    QVERIFY(!Logbook(logbookPath()).record(LogEntry{}).failed());
    QLabel* notice = child<QLabel>("LogbookKept_Label");
    QVERIFY(notice->isHidden());
    {
        // Another program holds the logbook past the busy time-out.
        QSqlDatabase holder =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(logbookPath());
        QVERIFY(holder.open());
        QSqlQuery hold(holder);
        QVERIFY(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        choose("north");
        click("Empfangen_Button");
        QCOMPARE(m_dialogs.lastText(), Resource::ReadSuccessful);
        // Said under the fields, where it stays while the entry waits.
        QTRY_VERIFY(notice->isVisible());
        QVERIFY2(notice->text().startsWith("Not in the logbook yet: The logbook " + logbookPath() +
                                           " could not be written: "),
                 qPrintable(notice->text()));
        QVERIFY2(notice->text().contains("Kept on this PC in " + logbookPath() + ".spool"),
                 qPrintable(notice->text()));
        QTest::qWait(100);
        QVERIFY(notice->isVisible());
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
        hold.finish();
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    // Tried again without another transfer: recorded, and the notice gone.
    QTRY_VERIFY_WITH_TIMEOUT(notice->isHidden(), 15000);
    const QList<LogEntry> entries = recorded();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[1].operation, QString(LogOperation::Read));
    QCOMPARE(toBytes(*entries[1].set), toBytes(setOf(0x10)));
}

void TestWindowLogbook::aReadSaysWhetherTheStationHoldsItsSet()
{
    QLabel* drift = child<QLabel>("StationDrift_Label");
    // Nothing written yet: nothing to say.
    choose("north");
    click("Empfangen_Button");
    QTRY_COMPARE(recorded().size(), 1);
    QTest::qWait(50);
    QVERIFY(drift->isHidden());

    LogEntry written;
    written.timeMs = at("2026-03-01T10:00:00Z");
    written.host = "pc2";
    written.user = "anna";
    written.frontEnd = LogFrontEnd::Nuvctl;
    written.operation = LogOperation::Write;
    written.station = "north";
    written.port = m_north->portName();
    written.outcome = LogOutcome::Ok;
    written.set = setOf(0x10);
    QVERIFY(!Logbook(logbookPath()).record(written).failed());
    click("Empfangen_Button");
    QTRY_VERIFY(drift->isVisible());
    QCOMPARE(drift->text(), QStringLiteral("north holds its last written set (written "
                                           "2026-03-01 10:00:00 UTC by anna@pc2)."));

    // A colleague changed the alarm level.
    ParameterSet changed = setOf(0x10);
    changed[4] = 7;
    m_north->setParameterSet(changed);
    click("Empfangen_Button");
    QTRY_VERIFY(drift->text().contains("no longer"));
    QCOMPARE(drift->text(), QStringLiteral("north no longer holds its last written set (written "
                                           "2026-03-01 10:00:00 UTC by anna@pc2): alarm_k 4 \u2192 "
                                           "7."));
}

// Runs the cases one after another in a single process, which is why init() sets the configuration
// folder anew for each.
QTEST_MAIN(TestWindowLogbook)
#include "tst_windowlogbook.moc"
