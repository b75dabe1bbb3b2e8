// Whose set the form holds: stations from the book in the selector, the title and field marks
// after a read, a send, a save and a load, the question before another station's set is sent,
// the close guard, and the choice that comes back at the next start.
#include "ComComboBox.h"
#include "FormSource.h"
#include "NoPauses.h"
#include "Pacer.h"
#include "ParameterSet.h"
#include "RecordingDialogs.h"
#include "Resource.h"
#include "SerialPortList.h"
#include "SimulatedNuv.h"
#include "StationBook.h"
#include "StationsDialog.h"
#include "TestBytes.h"
#include "TestFiles.h"
#include "TestSets.h"
#include "TestWindow.h"
#include "WidgetLookup.h"
#include "mainfrm.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

class FakePorts : public SerialPortList
{
public:
    QStringList names;
    QList<SerialPortEntry> ports() const override
    {
        QList<SerialPortEntry> entries;
        for (const QString& name : names) {
            SerialPortEntry entry;
            entry.name = name;
            entries.append(entry);
        }
        return entries;
    }
};

const QString Title = Resource::Title;
using EditsChoice = WindowDialogs::EditsChoice;

// OffsetX_Edit as the window shows a set's bytes.
QString offsetOf(const ParameterSet& set)
{
    return QString::number(
        qint32(quint32(set[11]) << 24 | quint32(set[12]) << 16 | quint32(set[13]) << 8 | set[14]));
}

} // namespace

class TestFormSource : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimulatedNuv> m_north;
    std::unique_ptr<SimulatedNuv> m_south;
    NoPauses m_noPauses;
    FakePorts m_ports;
    TestWindow m_window;
    QTemporaryDir m_dir;

    template <typename W> W* child(const char* name) { return ::child<W>(*m_window, name); }
    QLineEdit* offsetX() { return child<QLineEdit>("OffsetX_Edit"); }
    void click(const char* button) { child<QPushButton>(button)->click(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    void start()
    {
        m_window.open({.port = {}, .ports = &m_ports, .pacer = &m_noPauses});
        // The book and the port list come in after the first frame.
        QTRY_COMPARE(m_window->comComboBox()->count(), 4); // and the network entry
    }
    void choose(const QString& text)
    {
        ComComboBox* box = m_window->comComboBox();
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
        emit box->activated(index); // as the operator's pick
    }
    QList<QWidget*> marked() const { return m_window->formSource().changedFields(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The book and the remembered choice live in a folder of this run's, never the user's.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
    }
    void init()
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/NUV_Ini")
            .removeRecursively();
        m_north = std::make_unique<SimulatedNuv>();
        m_south = std::make_unique<SimulatedNuv>();
        m_north->setParameterSet(setOf(0x10));
        m_south->setParameterSet(setOf(0x40));
        StationBook book;
        book.setStations(
            {{"north", m_north->portName(), "roof"}, {"south", m_south->portName(), {}}});
        QVERIFY(book.save());
        m_ports.names = QStringList{"ttyNUV0"};
        start();
    }
    void cleanup()
    {
        m_window.close();
        m_north.reset();
        m_south.reset();
    }

    void stationsComeFirstByName();
    void readFromOneStationThenSendToAnotherAsks();
    void sendToTheSameStationAsksNothing();
    void loadedOrTypedSetsAskNothing();
    void marksFollowEditsSaveAndLoad();
    void namesAreShownEscaped_data();
    void namesAreShownEscaped();
    void closeGuard();
    void editsAskBeforeTheyAreLost_data();
    void editsAskBeforeTheyAreLost();
    void sendQuestionHoldsWhateverHappenedInBetween_data();
    void sendQuestionHoldsWhateverHappenedInBetween();
    void lastChoiceComesBackAfterARestart_data();
    void lastChoiceComesBackAfterARestart();
    void stationsDialogValidatesAndWrites();
};

void TestFormSource::stationsComeFirstByName()
{
    ComComboBox* box = m_window->comComboBox();
    QCOMPARE(box->itemText(0), QStringLiteral("north"));
    QCOMPARE(box->itemData(0, ComComboBox::DetailsRole).toString(),
             m_north->portName() + " - roof");
    QCOMPARE(box->itemText(1), QStringLiteral("south"));
    QCOMPARE(box->itemText(2), QStringLiteral("ttyNUV0"));
    QCOMPARE(box->itemData(3, ComComboBox::KindRole).toInt(), int(ComComboBox::AskForNetworkPort));
    QCOMPARE(m_window->windowTitle(), Title); // nothing read or loaded yet
    choose("south");
    QCOMPARE(m_window->comPort().port(), m_south->portName());
    QCOMPARE(m_window->target(), QStringLiteral("south"));
    choose("ttyNUV0");
    QCOMPARE(m_window->target(), QStringLiteral("ttyNUV0"));
}

void TestFormSource::readFromOneStationThenSendToAnotherAsks()
{
    choose("north");
    click("Empfangen_Button");
    QCOMPARE(m_window.dialogs.lastText(), Resource::ReadSuccessful);
    QVERIFY2(m_window->windowTitle().startsWith("north (read "),
             qPrintable(m_window->windowTitle()));
    QVERIFY(m_window->windowTitle().endsWith("[*] - " + Title));
    QVERIFY(!m_window->isWindowModified());

    choose("south");
    m_window.dialogs.answers = {false};
    click("Senden_Button");
    QCOMPARE(m_window.dialogs.questions.size(), 1);
    QVERIFY(m_window.dialogs.questions[0].text.contains("north"));
    QVERIFY(m_window.dialogs.questions[0].text.contains("south"));
    QTest::qWait(50);
    QVERIFY(m_south->receivedBytes().empty()); // nothing was sent

    m_window.dialogs.answers = {true};
    click("Senden_Button");
    QCOMPARE(m_window.dialogs.questions.size(), 2);
    QCOMPARE(m_window.dialogs.lastText(), Resource::WriteSuccessful);
    QCOMPARE(toBytes(m_south->lastWritten()), toBytes(setOf(0x10)));
    QVERIFY(m_window->windowTitle().startsWith("south (sent "));

    // Still north's set, whatever went out since: each send to south asks again; sending it
    // back to north asks nothing.
    click("Senden_Button");
    QCOMPARE(m_window.dialogs.questions.size(), 3);
    QCOMPARE(m_south->writesCompleted(), 2);
    choose("north");
    click("Senden_Button");
    QCOMPARE(m_window.dialogs.questions.size(), 3);
    QCOMPARE(m_north->writesCompleted(), 1);
}

void TestFormSource::sendToTheSameStationAsksNothing()
{
    choose("north");
    click("Empfangen_Button");
    offsetX()->setText("123");
    click("Senden_Button");
    QVERIFY(m_window.dialogs.questions.isEmpty());
    QCOMPARE(m_north->writesCompleted(), 1);
    QVERIFY(!m_window->isWindowModified());
}

void TestFormSource::loadedOrTypedSetsAskNothing()
{
    // Typed in (the defaults and an edit).
    choose("south");
    offsetX()->setText("5");
    click("Senden_Button");
    QCOMPARE(m_south->writesCompleted(), 1);
    // From a file, even one saved from north's set.
    choose("north");
    click("Empfangen_Button");
    QVERIFY(writeFile(path("north.NUI"), toBytes(setOf(0x10))));
    m_window->loadParameterFile(path("north.NUI"));
    choose("south");
    click("Senden_Button");
    QCOMPARE(m_south->writesCompleted(), 2);
    // The defaults over north's set: the operator's own too.
    choose("north");
    click("Empfangen_Button");
    click("Default_Button");
    choose("south");
    click("Senden_Button");
    QCOMPARE(m_south->writesCompleted(), 3);
    QVERIFY(m_window.dialogs.questions.isEmpty());
}

void TestFormSource::namesAreShownEscaped_data()
{
    // A file name as the system allows it, and as the title shows it: nothing in it breaks
    // the title's line or turns the text around it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a newline") << "a\nb.NUI"
                               << "a\\nb.NUI";
    QTest::newRow("a tab and a carriage return") << "a\tb\r.NUI"
                                                 << "a\\tb\\r.NUI";
    QTest::newRow("an escape") << "a\x1b[31m.NUI"
                               << "a\\u001B[31m.NUI";
    QTest::newRow("a right-to-left override")
        << QString("evil\u202EIUN.exe") << "evil\\u202EIUN.exe";
    QTest::newRow("an isolate and a mark")
        << QString("a\u2067b\u2069\u200F\u200E.NUI") << "a\\u2067b\\u2069\\u200F\\u200E.NUI";
    QTest::newRow("other scripts stay")
        << QString("Größe-北-شمال.NUI") << QString("Größe-北-شمال.NUI");
}

void TestFormSource::namesAreShownEscaped()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QVERIFY(writeFile(path(name), toBytes(setOf(0x20))));
    m_window->loadParameterFile(path(name));
    QCOMPARE(m_window->windowTitle(), shown + "[*] - " + Title);
    QTest::keyClick(offsetX(), Qt::Key_End);
    QTest::keyClick(offsetX(), Qt::Key_Backspace);
    QVERIFY2(offsetX()->accessibleDescription().contains("differs from " + shown),
             qPrintable(offsetX()->accessibleDescription()));
    // The question before another file replaces the edits names it the same way.
    m_window.dialogs.editsAnswers = {WindowDialogs::EditsChoice::Cancel};
    m_window->loadParameterFile(path(name));
    QCOMPARE(m_window.dialogs.editQuestions.size(), 1);
    QVERIFY2(
        m_window.dialogs.editQuestions.first().text.contains("before " + shown + " replaces them"),
        qPrintable(m_window.dialogs.editQuestions.first().text));
    QVERIFY(QFile::remove(path(name)));
}

void TestFormSource::marksFollowEditsSaveAndLoad()
{
    QVERIFY(writeFile(path("a.NUI"), toBytes(setOf(0x20))));
    // A whole set replacing the defaults is compared with its source once, not once per
    // field it changes (each comparison goes over every field).
    const QSignalSpy comparisons(&m_window->formSource(), &FormSource::fieldsChanged);
    m_window->loadParameterFile(path("a.NUI"));
    QVERIFY2(comparisons.count() <= 2, qPrintable(QString::number(comparisons.count())));
    QCOMPARE(m_window->windowTitle(), "a.NUI[*] - " + Title);
    QCOMPARE(m_window->windowFilePath(), path("a.NUI"));
    QVERIFY(!m_window->isWindowModified());
    QVERIFY(marked().isEmpty());

    const QString before = offsetX()->text();
    QTest::keyClick(offsetX(), Qt::Key_End);
    QTest::keyClick(offsetX(), Qt::Key_Backspace);
    QVERIFY(m_window->isWindowModified());
    QCOMPARE(marked(), QList<QWidget*>{offsetX()});
    QVERIFY(offsetX()->font().bold());
    QVERIFY(offsetX()->accessibleDescription().contains("a.NUI"));
    QVERIFY(!child<QLineEdit>("OffsetY_Edit")->font().bold());
    auto* light = child<QCheckBox>("display_light_CheckBox");
    light->click();
    QCOMPARE(marked().size(), 2);
    light->click(); // back as the file has it
    QCOMPARE(marked(), QList<QWidget*>{offsetX()});

    // Saved: the new file is the source, nothing differs.
    m_window.dialogs.fileAnswers = {path("b.NUI")};
    child<QAction>("Menu_Speichern")->trigger();
    QCOMPARE(m_window->windowTitle(), "b.NUI[*] - " + Title);
    QVERIFY(!m_window->isWindowModified());
    QVERIFY(!offsetX()->font().bold());
    QCOMPARE(offsetX()->accessibleDescription(), offsetX()->statusTip()); // the hint alone

    // Loaded again: a.NUI's set, unmarked, though it differs from b.NUI.
    m_window->loadParameterFile(path("a.NUI"));
    QCOMPARE(offsetX()->text(), before);
    QCOMPARE(m_window->windowTitle(), "a.NUI[*] - " + Title);
    QVERIFY(marked().isEmpty());
    QVERIFY(m_window.dialogs.questions.isEmpty());
}

void TestFormSource::closeGuard()
{
    // Nothing edited: closes without a word.
    QVERIFY(m_window->close());
    QVERIFY(m_window.dialogs.editQuestions.isEmpty());

    // Saved: nothing to lose.
    start();
    offsetX()->setText("77");
    m_window.dialogs.fileAnswers = {path("kept.NUI")};
    child<QAction>("Menu_Speichern")->trigger();
    QVERIFY(m_window->close());
    QVERIFY(m_window.dialogs.editQuestions.isEmpty());

    // Read, or read, edited and sent: nothing to lose either.
    start();
    choose("north");
    click("Empfangen_Button");
    QVERIFY(m_window->close());
    start();
    choose("north");
    click("Empfangen_Button");
    offsetX()->setText("1");
    click("Senden_Button");
    QVERIFY(m_window->close());
    QVERIFY(m_window.dialogs.editQuestions.isEmpty());
    QVERIFY(m_window.dialogs.questions.isEmpty());
}

void TestFormSource::editsAskBeforeTheyAreLost_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    for (const char* action : {"load", "drop", "receive", "default", "close"}) {
        QTest::addRow("%s, no edits", action) << action << false << int(EditsChoice::Cancel);
        QTest::addRow("%s, cancel", action) << action << true << int(EditsChoice::Cancel);
        QTest::addRow("%s, discard", action) << action << true << int(EditsChoice::Discard);
        QTest::addRow("%s, save", action) << action << true << int(EditsChoice::Save);
    }
}

void TestFormSource::editsAskBeforeTheyAreLost()
{
    QFETCH(QString, action);
    QFETCH(bool, edited);
    QFETCH(int, answer);
    choose("north");
    const ParameterSet file = setOf(0x20);
    QVERIFY(writeFile(path("a.NUI"), toBytes(file)));

    // Right after the start: the first edit shows the desktop's modified mark.
    QVERIFY(!m_window->isWindowModified());
    QCOMPARE(m_window->windowTitle(), Title);
    if (edited) {
        QTest::keyClicks(child<QLineEdit>("K8_Edit"), "1"); // typed, like the operator
        offsetX()->setText("77");
        QVERIFY(m_window->isWindowModified());
        QVERIFY(m_window->windowTitle().startsWith(Title));
    }
    const QString edit = offsetX()->text();

    m_window.dialogs.editsAnswers = {EditsChoice(answer)};
    if (edited && EditsChoice(answer) == EditsChoice::Save)
        m_window.dialogs.fileAnswers << path("edits.NUI");
    if (action == "load")
        m_window.dialogs.fileAnswers << path("a.NUI");
    QString expected; // what OffsetX_Edit shows once the action has gone on
    bool closed = false;
    if (action == "load") {
        child<QAction>("Parametersatzladen")->trigger();
        expected = offsetOf(file);
    } else if (action == "drop") {
        m_window->loadParameterFile(path("a.NUI")); // what a dropped file comes to
        expected = offsetOf(file);
    } else if (action == "receive") {
        click("Empfangen_Button");
        expected = offsetOf(setOf(0x10));
    } else if (action == "default") {
        click("Default_Button");
        expected = QStringLiteral("-82000");
    } else {
        closed = m_window->close();
    }

    const bool goesOn = !edited || EditsChoice(answer) != EditsChoice::Cancel;
    // Asked once, only over edits, naming what is at stake; the yes/no questions stay out.
    QCOMPARE(m_window.dialogs.editQuestions.size(), edited ? 1 : 0);
    QVERIFY(m_window.dialogs.questions.isEmpty());
    if (edited)
        QVERIFY(m_window.dialogs.editQuestions[0].text.contains("neither sent nor saved"));
    if (action == "close") {
        QCOMPARE(closed, goesOn);
    } else {
        QCOMPARE(offsetX()->text(), goesOn ? expected : edit);
        QCOMPARE(m_window->isWindowModified(), !goesOn);
    }
    // Save: the edits are in the file the operator named, and the action went on.
    if (edited && EditsChoice(answer) == EditsChoice::Save) {
        ParameterSet saved{};
        const QByteArray bytes = readFile(path("edits.NUI"));
        QCOMPARE(bytes.size(), qsizetype(saved.size()));
        std::copy(bytes.begin(), bytes.end(), saved.begin());
        QCOMPARE(offsetOf(saved), QStringLiteral("77"));
    }
    QCOMPARE(m_window.dialogs.fileDialogs.size(),
             int(edited && EditsChoice(answer) == EditsChoice::Save) +
                 int(action == "load" && goesOn));
}

void TestFormSource::sendQuestionHoldsWhateverHappenedInBetween_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("read north, saved a backup, send to south") << "backup";
    QTest::newRow("read north, edited, sent to north, send to south") << "sent";
    QTest::newRow("read south, the book points south at north's device") << "book";
}

void TestFormSource::sendQuestionHoldsWhateverHappenedInBetween()
{
    QFETCH(QString, way);
    const QString northDevice = QFileInfo(m_north->portName()).canonicalFilePath();
    const QString southDevice = QFileInfo(m_south->portName()).canonicalFilePath();
    SimulatedNuv* wrong = m_south.get(); // the device that must not get the set
    QStringList named;                   // what the question must name
    if (way == "backup") {
        choose("north");
        click("Empfangen_Button");
        m_window.dialogs.fileAnswers = {path("north-backup.NUI")};
        child<QAction>("Menu_Speichern")->trigger();
        QCOMPARE(m_window->windowTitle(), "north-backup.NUI[*] - " + Title);
        choose("south");
        named = QStringList{"north", "south"};
    } else if (way == "sent") {
        choose("north");
        click("Empfangen_Button");
        offsetX()->setText("123");
        click("Senden_Button");
        QCOMPARE(m_north->writesCompleted(), 1);
        QVERIFY(m_window.dialogs.questions.isEmpty());
        choose("south");
        named = QStringList{"north", "south"};
    } else {
        choose("south");
        click("Empfangen_Button");
        m_window.dialogs.stationEdits = [this](StationBook& book) {
            book.load();
            book.setStations(
                {{"north", m_north->portName(), "roof"}, {"south", m_north->portName(), {}}});
            return book.save();
        };
        child<QAction>("Menu_Stations")->trigger();
        QCOMPARE(m_window->comPort().port(), m_north->portName());
        QVERIFY(m_window->windowTitle().startsWith("south (read "));
        wrong = m_north.get();
        named = QStringList{"south (" + southDevice + ")", "south (" + northDevice + ")"};
    }
    const int writesBefore = wrong->writesCompleted();
    m_window.dialogs.answers = {false};
    click("Senden_Button");
    QCOMPARE(m_window.dialogs.questions.size(), 1);
    for (const QString& name : named)
        QVERIFY2(m_window.dialogs.questions[0].text.contains(name),
                 qPrintable(m_window.dialogs.questions[0].text + " / " + name));
    QTest::qWait(50);
    QCOMPARE(wrong->writesCompleted(), writesBefore);
}

void TestFormSource::lastChoiceComesBackAfterARestart_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("bookAfter"); // what the book says at the next start
    QTest::addColumn<QString>("selected");  // empty: nothing
    QTest::newRow("a station") << "south"
                               << "same"
                               << "south";
    QTest::newRow("a local port") << "ttyNUV0"
                                  << "same"
                                  << "ttyNUV0";
    QTest::newRow("a station whose port has vanished") << "south"
                                                       << "vanished"
                                                       << "south";
    QTest::newRow("a station no longer in the book") << "south"
                                                     << "removed"
                                                     << "";
}

void TestFormSource::lastChoiceComesBackAfterARestart()
{
    QFETCH(QString, chosen);
    QFETCH(QString, bookAfter);
    QFETCH(QString, selected);
    choose(chosen);
    const QString port = m_window->comPort().port();
    m_window.close();

    StationBook book;
    book.load();
    QList<Station> stations = book.stations();
    if (bookAfter == "vanished") {
        m_south.reset(); // the pseudo-terminal is gone
        QVERIFY(!QFile::exists(port));
    } else if (bookAfter == "removed") {
        stations.removeLast();
    }
    book.setStations(stations);
    QVERIFY(book.save());
    // Two local ports: today's rules preselect nothing.
    m_ports.names = QStringList{"ttyNUV0", "ttyNUV1"};
    m_window.open({.port = {}, .ports = &m_ports});
    QTRY_COMPARE(m_window->comComboBox()->count(), int(stations.size()) + 3);
    QCOMPARE(m_window->comComboBox()->currentText(), selected);
    if (!selected.isEmpty()) {
        QCOMPARE(m_window->comPort().port(), port);
        QCOMPARE(m_window->target(), selected);
    } else {
        QCOMPARE(m_window->comPort().port(), QStringLiteral("COM1"));
    }
}

void TestFormSource::stationsDialogValidatesAndWrites()
{
    // A broken line in the book is shown, and the rest is there to edit.
    StationBook book;
    QVERIFY(writeFile(book.path(), readFile(book.path()) + "[east\nport=/x\n"));
    StationsDialog dialog(book, m_window.dialogs);
    auto* table = ::child<QTableWidget>(dialog, "stationTable");
    auto* problem = ::child<QLabel>(dialog, "problemLabel");
    QCOMPARE(table->rowCount(), 2);
    QVERIFY(problem->text().contains("stations.ini:7:"));

    ::child<QPushButton>(dialog, "addButton")->click();
    QCOMPARE(table->rowCount(), 3);
    table->item(2, 0)->setText("north"); // taken
    table->item(2, 1)->setText("rfc2217://10.2.0.5:4001");
    ::child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Save)->click();
    QVERIFY(dialog.isVisible() || dialog.result() != QDialog::Accepted);
    QVERIFY(problem->text().contains("north"));
    QCOMPARE(table->currentRow(), 2); // the row that needs a change

    table->item(2, 0)->setText("west");
    table->selectRow(1);
    ::child<QPushButton>(dialog, "removeButton")->click(); // south goes
    ::child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Save)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    StationBook written;
    written.load();
    // The broken line stays as it was written, still reported.
    QCOMPARE(written.problems().size(), 1);
    QVERIFY(readFile(book.path()).contains("\n[east\nport=/x\n"));
    QCOMPARE(written.stations().size(), 2);
    QCOMPARE(written.stations()[1], (Station{"west", "rfc2217://10.2.0.5:4001", {}}));

    // Through the window's menu: the selector lists what the dialog saved.
    m_window.dialogs.stationEdits = [](StationBook& b) {
        b.load(); // as the dialog does: the file changed since the window read it
        b.setStations({{"only", "socket://127.0.0.1:4001", {}}});
        return b.save();
    };
    child<QAction>("Menu_Stations")->trigger();
    QCOMPARE(m_window.dialogs.stationDialogs, 1);
    QCOMPARE(m_window->comComboBox()->itemText(0), QStringLiteral("only"));
    QCOMPARE(m_window->comComboBox()->count(), 3);
}

QTEST_MAIN(TestFormSource)
#include "tst_formsource.moc"
