// The Stations dialog on a book a person wrote: saved unchanged the book stays byte for byte,
// an added station adds only its own lines, a save through a link writes the link's file, a
// book another window changed meanwhile is read again on request instead of being
// overwritten, stations come in the order written, names take any letters, ports show whole
// as tooltips, Alt+S saves and the size comes back; and the window starts at once when the
// book or its settings file is no file.
#include "ComComboBox.h"
#include "HandWrittenBook.h"
#include "NetworkPortDialog.h"
#include "NoPauses.h"
#include "Pacer.h"
#include "RecordingDialogs.h"
#include "SerialPortList.h"
#include "StationBook.h"
#include "StationTableDelegate.h"
#include "StationsDialog.h"
#include "TestFiles.h"
#include "TestWindow.h"
#include "WidgetLookup.h"
#include "mainfrm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBoundaryFinder>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FakePorts : public SerialPortList
{
public:
    QList<SerialPortEntry> ports() const override
    {
        SerialPortEntry entry;
        entry.name = QStringLiteral("ttyNUV0");
        return {entry};
    }
};

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QTableWidget* tableOf(QDialog& dialog)
{
    return child<QTableWidget>(dialog, "stationTable");
}

QString problemOf(QDialog& dialog)
{
    return child<QLabel>(dialog, "problemLabel")->text();
}

void save(QDialog& dialog)
{
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Save)->click();
}

// As the operator adds a station: Add, then typing into the three cells, Tab between them.
void addStation(QDialog& dialog, const Station& station)
{
    child<QPushButton>(dialog, "addButton")->click();
    const QString texts[] = {station.name, station.port, station.note};
    for (const QString& text : texts) {
        // The port's editor is a list of this machine's ports that takes typing too.
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editor) || qobject_cast<QComboBox*>(editor));
        for (const QChar c : text) // (QTest::keyClicks types ASCII only)
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), {});
        QTest::keyClick(editor, &text == &texts[2] ? Qt::Key_Return : Qt::Key_Tab);
    }
}

QStringList names(QDialog& dialog)
{
    QStringList list;
    QTableWidget* table = tableOf(dialog);
    for (int row = 0; row < table->rowCount(); ++row)
        list << table->item(row, 0)->text();
    return list;
}

} // namespace

class TestStationsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aSaveWithoutEditsKeepsTheBookByteForByte();
    void aSaveFromAStaleDialogOffersToReadAgain();
    void stationsKeepTheirOrderAndTakeAnyLetters();
    void portsShowWholeAndTheSizeComesBack();
    void namesAreCheckedAsTheyAreTyped();
    void aBadRowFarDownIsScrolledIntoView();
    void portsComeFromTheMachineOrTheNetworkPortQuestion();
    void theIntroKeepsEachPortFormWhole();
    void theNetworkPortDialogAddsToTheBook();
    void aStationAddedWithItsNetworkPortIsChosen();
    void theWindowGoesOnWhenAConfigurationFileIsNoFile_data();
    void theWindowGoesOnWhenAConfigurationFileIsNoFile();

private:
    QString configPath(const QString& name) const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/NUV_Ini/") + name;
    }
    void startWindow();

    QTemporaryDir m_dir;
    NoPauses m_noPauses;
    FakePorts m_ports;
    TestWindow m_window;
};

void TestStationsDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The book and the settings file live in a folder of this run's, never the user's.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
}

void TestStationsDialog::init()
{
    QDir(m_dir.filePath("config")).removeRecursively();
    QDir(m_dir.filePath("dotfiles")).removeRecursively();
    QVERIFY(QDir().mkpath(configPath({})));
    m_window.dialogs = RecordingDialogs();
}

void TestStationsDialog::cleanup()
{
    m_window.close();
}

void TestStationsDialog::startWindow()
{
    m_window.open({.port = {}, .ports = &m_ports, .pacer = &m_noPauses});
}

void TestStationsDialog::aSaveWithoutEditsKeepsTheBookByteForByte()
{
    // The book is a link into the person's own folder, readable by others.
    const QString target = m_dir.filePath("dotfiles/stations.ini");
    const QByteArray written = handWritten("\n");
    QVERIFY(writeFile(target, written));
    QCOMPARE(::chmod(encoded(target).constData(), 0644), 0);
    QCOMPARE(
        ::symlink(encoded(target).constData(), encoded(configPath("stations.ini")).constData()), 0);
    struct stat before = {};
    QCOMPARE(::stat(encoded(target).constData(), &before), 0);

    StationBook book;
    {
        StationsDialog dialog(book, m_window.dialogs);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(names(dialog), (QStringList{"north", "west", "south", "e"}));
        QCOMPARE(tableOf(dialog)->item(1, 2)->text(), QStringLiteral("C:\\new\\table"));
        // What it cannot show is named, and said to stay.
        const QString problem = problemOf(dialog);
        QVERIFY2(problem.contains("kept in the file as written") &&
                     problem.contains("stations.ini:14: ") && problem.contains("spare  unit") &&
                     problem.contains("stations.ini:17: ") && problem.contains("\"backup\"") &&
                     problem.contains("stations.ini:13: ") && problem.contains("stations.ini:6: "),
                 qPrintable(problem));
        save(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(readFile(target), written);
    QVERIFY(QFileInfo(configPath("stations.ini")).isSymLink());

    // One station added: only its lines are new, in the file the link points to.
    {
        StationsDialog dialog(book, m_window.dialogs);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        addStation(dialog, {"east", "rfc2217://10.0.0.8:4001", {}});
        save(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(readFile(target), written + "\n[east]\nport=rfc2217://10.0.0.8:4001\n");
    QVERIFY(QFileInfo(configPath("stations.ini")).isSymLink());
    struct stat after = {};
    QCOMPARE(::stat(encoded(target).constData(), &after), 0);
    QCOMPARE(after.st_mode & 07777, mode_t(0644));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
}

void TestStationsDialog::aSaveFromAStaleDialogOffersToReadAgain()
{
    QVERIFY(writeFile(configPath("stations.ini"), "[north]\nport=/dev/ttyNUV0\n"));
    startWindow();
    QTRY_COMPARE(m_window->comComboBox()->count(), 3);

    // Two windows open Stations...; the other one adds west and saves first.
    bool sawQuestion = false;
    m_window.dialogs.stationEdits = [&](StationBook& book) {
        StationsDialog mine(book, m_window.dialogs);
        {
            StationBook elsewhere;
            RecordingDialogs otherDialogs;
            StationsDialog other(elsewhere, otherDialogs);
            other.show();
            if (!QTest::qWaitForWindowActive(&other))
                return false;
            addStation(other, {"west", "/dev/ttyNUV1", {}});
            save(other);
            if (other.result() != QDialog::Accepted)
                return false;
        }
        mine.show();
        if (!QTest::qWaitForWindowActive(&mine))
            return false;
        addStation(mine, {"east", "/dev/ttyNUV2", {}});

        // Refused: nothing is overwritten, and the operator may decline to read it again.
        m_window.dialogs.answers = {false};
        save(mine);
        if (mine.result() == QDialog::Accepted || m_window.dialogs.questions.size() != 1 ||
            !problemOf(mine).contains("Nothing was saved"))
            return false;
        sawQuestion = m_window.dialogs.questions[0].text.contains(book.path());
        if (!readFile(book.path()).contains("[west]") || readFile(book.path()).contains("[east]"))
            return false;

        // Read again: the other window's west and this one's east, then saved together.
        m_window.dialogs.answers = {true};
        save(mine);
        if (names(mine) != QStringList{"north", "west", "east"})
            return false;
        save(mine);
        return mine.result() == QDialog::Accepted;
    };
    child<QAction>(*m_window, "Menu_Stations")->trigger();
    QCOMPARE(m_window.dialogs.stationDialogs, 1);
    QVERIFY(sawQuestion);
    QCOMPARE(m_window.dialogs.questions.size(), 2);
    QCOMPARE(readFile(configPath("stations.ini")),
             QByteArray("[north]\nport=/dev/ttyNUV0\n\n[west]\nport=/dev/ttyNUV1\n\n[east]\n"
                        "port=/dev/ttyNUV2\n"));
    // The selector lists the book as saved.
    QCOMPARE(m_window->comComboBox()->itemText(1), QStringLiteral("west"));
    QCOMPARE(m_window->comComboBox()->itemText(2), QStringLiteral("east"));
}

void TestStationsDialog::stationsKeepTheirOrderAndTakeAnyLetters()
{
    QVERIFY(writeFile(configPath("stations.ini"),
                      "[zeta]\nport=/dev/ttyNUV9\n[alpha]\nport=/dev/ttyNUV1\n"));
    StationBook book;
    StationsDialog dialog(book, m_window.dialogs);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(names(dialog), (QStringList{"zeta", "alpha"}));

    // A port that would be taken for a station's name is refused, naming it.
    addStation(dialog, {QStringLiteral("S\u00FCd"), "nuvport", {}});
    save(dialog);
    QVERIFY(dialog.result() != QDialog::Accepted);
    QVERIFY2(problemOf(dialog).contains("nuvport"), qPrintable(problemOf(dialog)));

    tableOf(dialog)->item(2, 1)->setText("/dev/ttyNUV3");
    addStation(dialog, {"Sud", "/dev/ttyNUV4", {}});
    // Alt+S saves, as the button's underlined letter says.
    // (A button pressed by its letter clicks a moment later, as it shows itself pressed.)
    QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    StationBook written;
    written.load();
    QCOMPARE(written.stations(), (QList<Station>{{"zeta", "/dev/ttyNUV9", {}},
                                                 {"alpha", "/dev/ttyNUV1", {}},
                                                 {QStringLiteral("S\u00FCd"), "/dev/ttyNUV3", {}},
                                                 {"Sud", "/dev/ttyNUV4", {}}}));
    // Their parameter files (nuvctl read -o DIR) are safe and apart.
    QCOMPARE(written.resolve(QStringLiteral("S\u00FCd")).name, QStringLiteral("S\u00FCd"));
    QCOMPARE(written.resolve("Sud").name, QStringLiteral("Sud"));
}

void TestStationsDialog::portsShowWholeAndTheSizeComesBack()
{
    const QString longPort = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ9Q1-if00-port0";
    QVERIFY(writeFile(configPath("stations.ini"), "[north]\nport=" + longPort.toUtf8() + "\n"));
    StationBook book;
    QSize chosen;
    {
        StationsDialog dialog(book, m_window.dialogs);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTableWidget* table = tableOf(dialog);
        QCOMPARE(table->item(0, 1)->toolTip(), longPort);
        QCOMPARE(table->textElideMode(), Qt::ElideMiddle);
        // The table grows with the window: the port and note columns take the room.
        const int portWidth = table->columnWidth(1);
        chosen = dialog.size() + QSize(200, 100);
        dialog.resize(chosen);
        QTRY_VERIFY(table->columnWidth(1) > portWidth);
        // An edited cell's tooltip follows it.
        table->item(0, 2)->setText("a note");
        QCOMPARE(table->item(0, 2)->toolTip(), QStringLiteral("a note"));
        dialog.reject();
    }
    StationsDialog again(book, m_window.dialogs);
    QCOMPARE(again.size(), chosen);
}

void TestStationsDialog::namesAreCheckedAsTheyAreTyped()
{
    StationBook book;
    StationsDialog dialog(book, m_window.dialogs);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    child<QPushButton>(dialog, "addButton")->click();
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit*>(editor));
    const auto type = [&](const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), {});
    };
    // Said while the cell is still being typed in, as a sentence with the name in quotes.
    type(QStringLiteral("Nord  "));
    // (blanks at its end are no part of it yet)
    QCOMPARE(problemOf(dialog), QString());
    type(QStringLiteral("H"));
    QCOMPARE(problemOf(dialog), QStringLiteral("A station's name takes letters, digits, single "
                                               "spaces, - _ and . (not first), not “Nord  H”."));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Backspace);
    type(QStringLiteral("H\u00FCtte"));
    QCOMPARE(problemOf(dialog), QString());
    // No port yet is no problem while the row is filled in; Save says it.
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(problemOf(dialog), QString());
    save(dialog);
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(problemOf(dialog), QStringLiteral("Station “Nord Hütte” needs a port."));
}

void TestStationsDialog::aBadRowFarDownIsScrolledIntoView()
{
    QByteArray text;
    for (int i = 0; i < 60; ++i)
        text += "[station" + QByteArray::number(i) + "]\nport=/dev/ttyNUV" + QByteArray::number(i) +
                "\n";
    QVERIFY(writeFile(configPath("stations.ini"), text));
    StationBook book;
    StationsDialog dialog(book, m_window.dialogs);
    dialog.resize(600, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget* table = tableOf(dialog);
    table->scrollToTop();
    QTableWidgetItem* last = table->item(59, 0);
    QVERIFY(!table->viewport()->rect().intersects(table->visualItemRect(last)));
    // A name made the same as another's, far down: the problem and its row come into view.
    last->setText("station3");
    QVERIFY2(problemOf(dialog).startsWith(QStringLiteral("There is a station “station3” already")),
             qPrintable(problemOf(dialog)));
    QVERIFY(table->viewport()->rect().intersects(table->visualItemRect(table->item(59, 0))));
    table->scrollToTop();
    save(dialog);
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(table->currentRow(), 59);
    QVERIFY(table->viewport()->rect().intersects(table->visualItemRect(table->item(59, 0))));
}

void TestStationsDialog::portsComeFromTheMachineOrTheNetworkPortQuestion()
{
    QVERIFY(writeFile(configPath("stations.ini"), "[north]\nport=/dev/ttyNUV5\n"));
    StationBook book;
    StationsDialog dialog(book, m_window.dialogs);
    dialog.setPortList(m_ports);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTableWidget* table = tableOf(dialog);
    table->setCurrentCell(0, 1);
    table->editItem(table->item(0, 1));
    auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
    QVERIFY(box);
    QVERIFY(box->isEditable());
    QCOMPARE(box->currentText(), QStringLiteral("/dev/ttyNUV5"));
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), QStringLiteral("ttyNUV0"));
    QCOMPARE(box->itemText(1), StationTableDelegate::networkEntry());

    // "Network port…" asks, starting from the cell's port; the answer goes into the cell.
    m_window.dialogs.networkPortAnswers = {QStringLiteral("rfc2217://10.2.0.5:4001")};
    box->setCurrentIndex(1);
    emit box->activated(1);
    QCOMPARE(m_window.dialogs.networkPortQuestions, QStringList{"/dev/ttyNUV5"});
    QTest::keyClick(box, Qt::Key_Return); // committed from the event loop
    QTRY_COMPARE(table->item(0, 1)->text(), QStringLiteral("rfc2217://10.2.0.5:4001"));
    QTRY_VERIFY(!qobject_cast<QComboBox*>(QApplication::focusWidget()));

    // Cancelled: the port stays; the asking entry never becomes a port.
    table->editItem(table->item(0, 1));
    box = qobject_cast<QComboBox*>(QApplication::focusWidget());
    QVERIFY(box);
    box->setCurrentIndex(1);
    emit box->activated(1);
    QTest::keyClick(box, Qt::Key_Return); // committed from the event loop
    QTRY_COMPARE(table->item(0, 1)->text(), QStringLiteral("rfc2217://10.2.0.5:4001"));
    QTRY_VERIFY(!qobject_cast<QComboBox*>(QApplication::focusWidget()));

    // A port of the machine, chosen from the list.
    table->editItem(table->item(0, 1));
    box = qobject_cast<QComboBox*>(QApplication::focusWidget());
    QVERIFY(box);
    box->setCurrentIndex(0);
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_COMPARE(table->item(0, 1)->text(), QStringLiteral("ttyNUV0"));
}

void TestStationsDialog::theIntroKeepsEachPortFormWhole()
{
    // No line may end inside a form of a network port, however narrow the dialog.
    const QString intro = StationsDialog::introText();
    for (const QString& form : {QStringLiteral("socket:"), QStringLiteral("rfc2217:")}) {
        const qsizetype start = intro.indexOf(form);
        QVERIFY2(start >= 0, qPrintable(intro));
        const qsizetype end =
            intro.indexOf(u' ', start) < 0 ? intro.size() : intro.indexOf(u' ', start);
        QVERIFY(intro.mid(start, end - start).remove(QChar(0x2060)).contains(u"://HOST:PORT"));
        QTextBoundaryFinder lines(QTextBoundaryFinder::Line, intro);
        lines.setPosition(int(start));
        const qsizetype next = lines.toNextBoundary();
        QVERIFY2(next >= end, qPrintable(QStringLiteral("%1 breaks at %2")
                                             .arg(intro.mid(start, end - start))
                                             .arg(next - start)));
    }
}

void TestStationsDialog::theNetworkPortDialogAddsToTheBook()
{
    QVERIFY(writeFile(configPath("stations.ini"), "; by hand\n[north]\nport=/dev/ttyNUV0\n"));
    NetworkPortDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    child<QLineEdit>(dialog, "Host_Edit")->setText("10.2.0.5");
    auto* add = child<QCheckBox>(dialog, "AddToBook_CheckBox");
    auto* name = child<QLineEdit>(dialog, "StationName_Edit");
    QPushButton* ok = child<QDialogButtonBox>(dialog, "ButtonBox")->button(QDialogButtonBox::Ok);
    QVERIFY(add->isVisible());
    QVERIFY(!name->isEnabled());
    add->click();
    QVERIFY(name->isEnabled());
    QVERIFY(!ok->isEnabled()); // a name is wanted
    name->setText("north");
    QVERIFY(!ok->isEnabled());
    QCOMPARE(child<QLabel>(dialog, "Problem_Label")->text(),
             QStringLiteral("There is a station “north” already."));
    name->setText(QStringLiteral("Nord H\u00FCtte"));
    QVERIFY(ok->isEnabled());
    QCOMPARE(child<QLabel>(dialog, "Problem_Label")->text(), QString());
    ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.addedStation(), QStringLiteral("Nord H\u00FCtte"));
    QCOMPARE(readFile(configPath("stations.ini")),
             QByteArray("; by hand\n[north]\nport=/dev/ttyNUV0\n\n[Nord "
                        "Hütte]\nport=rfc2217://10.2.0.5:4001\n"));

    // Where the port goes into the book anyway, the offer is not made.
    NetworkPortDialog inTheBook;
    inTheBook.offerStationBook(false);
    inTheBook.show();
    QVERIFY(!child<QCheckBox>(inTheBook, "AddToBook_CheckBox")->isVisible());
}

void TestStationsDialog::aStationAddedWithItsNetworkPortIsChosen()
{
    // The operator answers the selector's network port question with "Add to the station
    // book as" ticked: the book holds the station now, and the selector chooses it by name.
    struct AddingDialogs : RecordingDialogs
    {
        QString added;
        QString addedStation() const override { return added; }
    };
    QVERIFY(writeFile(configPath("stations.ini"), "[north]\nport=/dev/ttyNUV0\n"));
    AddingDialogs dialogs;
    startWindow();
    m_window->setDialogs(dialogs);
    ComComboBox* box = m_window->comComboBox();
    QTRY_COMPARE(box->itemText(0), QStringLiteral("north")); // the book, after the first frame
    const QString port = QStringLiteral("rfc2217://10.2.0.5:4001");
    dialogs.networkPortAnswers = {port};
    dialogs.added = QStringLiteral("Nord H\u00FCtte");
    QVERIFY(writeFile(configPath("stations.ini"),
                      "[north]\nport=/dev/ttyNUV0\n[Nord Hütte]\nport=" + port.toUtf8() + "\n"));
    emit box->activated(box->count() - 1);
    QTRY_COMPARE(dialogs.networkPortQuestions.size(), 1);
    QCOMPARE(box->currentStation(), QStringLiteral("Nord H\u00FCtte"));
    QCOMPARE(box->currentText(), QStringLiteral("Nord H\u00FCtte"));
    QCOMPARE(m_window->comPort().port(), port);
    QCOMPARE(m_window->target(), QStringLiteral("Nord H\u00FCtte"));
    // Listed once, under its name.
    QCOMPARE(box->findText(port), -1);
    m_window->setDialogs(m_window.dialogs);
}

void TestStationsDialog::theWindowGoesOnWhenAConfigurationFileIsNoFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("book, a named pipe") << "stations.ini"
                                        << "fifo"
                                        << "named pipe";
    QTest::newRow("book, a link to /dev/zero") << "stations.ini"
                                               << "zero"
                                               << "device";
    QTest::newRow("settings, a named pipe") << "nuv_ini.conf"
                                            << "fifo"
                                            << "named pipe";
}

void TestStationsDialog::theWindowGoesOnWhenAConfigurationFileIsNoFile()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QByteArray path = encoded(configPath(file));
    if (kind == "fifo")
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else // read only: nothing is ever written there
        QCOMPARE(::symlink("/dev/zero", path.constData()), 0);

    startWindow();
    // The book and the port list come in after the first frame, the problem with them.
    QTRY_COMPARE(m_window->comComboBox()->count(), 2); // the port and the network entry
    QTRY_COMPARE(m_window.dialogs.messages.size(), 1);
    QVERIFY2(m_window.dialogs.lastText().contains(configPath(file)) &&
                 m_window.dialogs.lastText().contains(reason),
             qPrintable(m_window.dialogs.lastText()));
    // Choosing a port leaves a file that is no file alone.
    m_window->comComboBox()->setCurrentIndex(0);
    emit m_window->comComboBox()->activated(0);
    struct stat info = {};
    QCOMPARE(::lstat(path.constData(), &info), 0);
    QCOMPARE(kind == "fifo" ? S_ISFIFO(info.st_mode) : S_ISLNK(info.st_mode), true);
    QCOMPARE(m_window.dialogs.messages.size(), 1); // said once

    // The Stations dialog shows why, and its Save writes nothing there.
    if (file == "stations.ini") {
        StationBook book; // the book the window reads
        book.load();
        StationsDialog dialog(book, m_window.dialogs);
        QVERIFY2(problemOf(dialog).contains(reason), qPrintable(problemOf(dialog)));
        save(dialog);
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY2(problemOf(dialog).contains("could not be saved") &&
                     problemOf(dialog).contains(configPath(file)),
                 qPrintable(problemOf(dialog)));
        QCOMPARE(::lstat(path.constData(), &info), 0);
        QCOMPARE(kind == "fifo" ? S_ISFIFO(info.st_mode) : S_ISLNK(info.st_mode), true);
    }
}

QTEST_MAIN(TestStationsDialog)
#include "tst_stationsdialog.moc"
