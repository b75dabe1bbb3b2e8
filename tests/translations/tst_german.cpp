// The program under a German locale: the catalogue is loaded as the programs load it, every
// text of the window and the About box is German (or a name that stays), the date keeps four
// digits of year, and nuvctl speaks German while its machine-readable output stays the same.
#include "About.h"
#include "FormBinding.h"
#include "HistoryDialog.h"
#include "LabeledEdit.h"
#include "LogListing.h"
#include "Logbook.h"
#include "NoPauses.h"
#include "Nuvctl.h"
#include "Pacer.h"
#include "ParameterFile.h"
#include "RecordingDialogs.h"
#include "Resource.h"
#include "SerialPortList.h"
#include "StationBook.h"
#include "StationJob.h"
#include "StationsDialog.h"
#include "TextRoom.h"
#include "TransferRecord.h"
#include "Translations.h"
#include "mainfrm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextStream>

namespace {

// Every text a form shows or tells assistive technology, by where it stands.
QMap<QString, QString> textsOf(QWidget& form)
{
    // Keys come from object names and not from texts, so the English and the German map can be
    // compared key by key. Empty texts are left out, which makes the key list itself tell which
    // texts exist.
    QMap<QString, QString> texts;
    const auto add = [&texts](const QString& key, const QString& text) {
        if (!text.isEmpty())
            texts.insert(key, text);
    };
    add(QStringLiteral("title"), form.windowTitle());
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        QString name = widget->objectName();
        // A label without a name is filed under the control it belongs to: the one for Alarm_Edit
        // becomes "Alarm_Edit label".
        if (auto* label = qobject_cast<QLabel*>(widget); label && name.isEmpty() && label->buddy())
            name = label->buddy()->objectName() + QStringLiteral(" label");
        // Without a name there is no stable key; names starting with qt_ belong to Qt's own inner
        // widgets.
        if (name.isEmpty() || name.startsWith(u"qt_"))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            add(name, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(name, button->text());
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            add(name, box->title());
        // Items are keyed by index, which is the same in both languages. The items of ComComboBox
        // are left out.
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && name != u"ComComboBox")
            for (int i = 0; i < combo->count(); ++i)
                add(name + QStringLiteral(" item %1").arg(i), combo->itemText(i));
        add(name + QStringLiteral(" hint"), widget->statusTip());
        add(name + QStringLiteral(" name"), widget->accessibleName());
        add(name + QStringLiteral(" description"), widget->accessibleDescription());
    }
    // Actions are not widgets, so the loop above does not meet them.
    for (QAction* action : form.findChildren<QAction*>())
        add(action->objectName(), action->text());
    for (QMenu* menu : form.findChildren<QMenu*>())
        add(menu->objectName(), menu->title());
    return texts;
}

// The dialog's texts, its table's column headers and its buttons' too.
QMap<QString, QString> stationTexts(QDialog& dialog)
{
    QMap<QString, QString> texts = textsOf(dialog);
    const auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("stationTable"));
    // The column number serves as the key, since the heading itself changes with the language.
    for (int column = 0; column < table->columnCount(); ++column)
        texts.insert(QStringLiteral("column %1").arg(column),
                     table->horizontalHeaderItem(column)->text());
    const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    texts.insert(QStringLiteral("save"), buttons->button(QDialogButtonBox::Save)->text());
    return texts;
}

// The History dialog's texts, its tables' column headers, and the words of its first entry.
QMap<QString, QString> historyTexts(QDialog& dialog)
{
    const auto* entries = dialog.findChild<QTableView*>(QStringLiteral("entryTable"));
    const QAbstractItemModel* model = entries->model();
    // The lines are read off the window's thread.
    if (!QTest::qWaitFor([&] { return model->rowCount() > 0; }, 20000))
        return {};
    QMap<QString, QString> texts = textsOf(dialog);
    texts.remove(QStringLiteral("stationBox item 0")); // the station's name
    for (int column = 0; column < model->columnCount(); ++column)
        texts.insert(QStringLiteral("column %1").arg(column),
                     model->headerData(column, Qt::Horizontal).toString());
    texts.insert(QStringLiteral("operation"), model->index(0, 2).data().toString());
    texts.insert(QStringLiteral("outcome"), model->index(0, 3).data().toString());
    texts.insert(QStringLiteral("changed"), model->index(0, 4).data().toString());
    texts.insert(QStringLiteral("field heading"),
                 dialog.findChild<QTableWidget*>(QStringLiteral("fieldTable"))
                     ->horizontalHeaderItem(0)
                     ->text());
    return texts;
}

// Names that read the same in German.
bool staysTheSame(const QString& text)
{
    static const QStringList names = {
        QStringLiteral("NUV_Ini V2.0 (02/2010)"),
        QStringLiteral("OK"),
        QStringLiteral("X-Sensor:"),
        QStringLiteral("Y-Sensor:"),
        QStringLiteral("Z-Sensor:"),
        QStringLiteral("NUV_&Ini..."),
        QStringLiteral("&NUV..."),
        QStringLiteral("&NUV"),
        QStringLiteral("&Station:"),
        QStringLiteral("Station"),
        QStringLiteral("@"), // the index column: NAME@-N
    };
    static const QRegularExpression kLimit(QStringLiteral("^K\\d <= ?$"));
    return names.contains(text) || kLimit.match(text).hasMatch();
}

struct Run
{
    int status;
    QString out;
    QString err;
};

// Runs the command inside the test process, so it uses the translations installed at that moment.
// Both streams write to strings, and the program's name goes first as it would on a command line.
Run nuvctl(const QStringList& arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    NoPauses pacer;
    SerialPortList ports;
    Nuvctl command(outStream, errStream, pacer, ports);
    const int status = command.run(QStringList{QStringLiteral("nuvctl")} + arguments);
    return {status, out, err};
}

// The first column of nuvctl's field list: the stable names.
QStringList nameColumn(const QString& report)
{
    QStringList names;
    // A name takes up the first 16 characters of its line; the words after it may differ between
    // languages. A shorter line is taken whole.
    for (const QString& line : report.split(u'\n', Qt::SkipEmptyParts))
        names << line.left(16);
    return names;
}

} // namespace

class TestGerman : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QString m_defaults;
    QString m_changed;
    QMap<QString, QString> m_englishWindow;
    QString m_englishHelp;
    QMap<QString, QString> m_englishAbout;
    QMap<QString, QString> m_englishStations;
    QMap<QString, QString> m_englishHistory;
    QString m_wordsLogbook;
    QString m_logbook;
    QList<QPair<QStringList, Run>> m_englishRuns;

    // Run once in English and once in German with the same arguments. It uses the file paths, so
    // both must be set before it is called. The last two entries are there for their error
    // messages: a value that is no number and a command that does not exist.
    QList<QStringList> machineReadableRuns() const
    {
        return {
            {QStringLiteral("show"), m_defaults, QStringLiteral("--json")},
            {QStringLiteral("show"), m_changed},
            {QStringLiteral("diff"), m_defaults, m_changed},
            {QStringLiteral("set"), m_folder.filePath(QStringLiteral("x.NUI")),
             QStringLiteral("alarm_k=x")},
            {QStringLiteral("frobnicate")},
        };
    }

private slots:
    void initTestCase();
    void windowAndAboutBoxAreGerman();
    void dateShowsFourDigitYear();
    void germanTextsFitTheirControls();
    void stationsDialogIsGermanWithEveryColumnShown();
    void historyDialogIsGerman();
    void theHelpIsGerman();
    void nuvctlSpeaksGerman();
    void programsLoadTheCatalogueOfTheLocale_data();
    void programsLoadTheCatalogueOfTheLocale();
    void machineReadableOutputStaysTheSame();
    void logbookEntriesInTheReadersLanguage();
};

void TestGerman::initTestCase()
{
    QVERIFY(m_folder.isValid());
    ParameterFields fields;
    SetDefaultFields(fields);
    ParameterSet set{};
    FormToParameterSet(fields, set);
    m_defaults = m_folder.filePath(QStringLiteral("defaults.NUI"));
    QCOMPARE(ParameterFile::save(m_defaults, set), qint64(set.size()));
    fields[u"Alarm_Edit"].text = QStringLiteral("6");
    fields[u"rs232_mode_ComboBox"].item = 1;
    fields[u"display_light_CheckBox"].checked = !fields[u"display_light_CheckBox"].checked;
    FormToParameterSet(fields, set);
    m_changed = m_folder.filePath(QStringLiteral("changed.NUI"));
    QCOMPARE(ParameterFile::save(m_changed, set), qint64(set.size()));

    // English first: the source texts, without any catalogue.
    {
        TMain window;
        TAboutDlg about(&window);
        m_englishWindow = textsOf(window);
        m_englishAbout = textsOf(about);
    }
    // The book of this run's own, with a station the dialog cannot show.
    qputenv("XDG_CONFIG_HOME", m_folder.filePath(QStringLiteral("config")).toLocal8Bit());
    const QByteArray book =
        "[north]\nport=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ9Q1-"
        "if00-port0\nnote=Dach der H\xc3\xbctte, Schl\xc3\xbcssel im B\xc3\xbcro\n"
        "[spare  unit]\nport=/dev/ttyNUV1\n";
    {
        QDir().mkpath(m_folder.filePath(QStringLiteral("config/NUV_Ini")));
        QFile file(m_folder.filePath(QStringLiteral("config/NUV_Ini/stations.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(book) == book.size());
    }
    {
        StationBook stations;
        RecordingDialogs dialogs;
        StationsDialog dialog(stations, dialogs);
        m_englishStations = stationTexts(dialog);
    }
    // A logbook with one read of north.
    m_logbook = m_folder.filePath(QStringLiteral("logbook.sqlite"));
    LogEntry read;
    read.frontEnd = LogFrontEnd::Window;
    read.operation = LogOperation::Read;
    read.station = QStringLiteral("north");
    read.outcome = LogOutcome::Ok;
    read.set = set;
    QVERIFY(!Logbook(m_logbook).record(read).failed());
    {
        HistoryDialog dialog(QStringLiteral("north"), Logbook(m_logbook));
        m_englishHistory = historyTexts(dialog);
    }
    for (const QStringList& arguments : machineReadableRuns())
        m_englishRuns.append({arguments, nuvctl(arguments)});
    m_englishHelp = Nuvctl::helpText();
    // Entries recorded in English: a read the station did not answer, a clock set.
    m_wordsLogbook = m_folder.filePath(QStringLiteral("words/NUV_Ini/logbook.sqlite"));
    QVERIFY(!Logbook(m_wordsLogbook)
                 .record(QList<LogEntry>{
                     TransferRecord::entry(
                         LogFrontEnd::Nuvctl,
                         {TransferResult::Operation::Read, TransferResult::End::NoResponse},
                         QStringLiteral("lake"), QStringLiteral("/dev/pts/9"), std::nullopt),
                     TransferRecord::entry(
                         LogFrontEnd::Nuvctl, {}, QStringLiteral("lake"),
                         QStringLiteral("/dev/pts/9"), std::nullopt,
                         StationJob::clockText(QDateTime(QDate(2026, 3, 1), QTime(2, 10), Qt::UTC),
                                               StationJob::ClockMode::Utc),
                         QStringList{LogSaid::ClockUtc, QStringLiteral("2026-03-01 02:10:00")}),
                 })
                 .failed());

    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    QVERIFY(Translations::install(german));
}

void TestGerman::windowAndAboutBoxAreGerman()
{
    TMain window;
    TAboutDlg about(&window);
    QVERIFY(m_englishWindow.size() > 100);
    for (const auto& [english, german] :
         {std::pair{m_englishWindow, textsOf(window)}, std::pair{m_englishAbout, textsOf(about)}}) {
        QCOMPARE(german.keys(), english.keys());
        QStringList untranslated;
        for (auto it = english.cbegin(); it != english.cend(); ++it)
            if (german.value(it.key()) == it.value() && !staysTheSame(it.value()))
                untranslated << it.key() + QStringLiteral(": ") + it.value();
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
    }
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("rs232_mode_ComboBox"))->itemText(0),
             QStringLiteral("Absolutwert"));
    QCOMPARE(window.findChild<QAction*>(QStringLiteral("Menu_Speichern"))->text(),
             QStringLiteral("Parametersatz &speichern"));
    // The German Alt letters of the menus and the buttons are all different.
    QStringList letters;
    for (const QAction* menu : window.menuBar()->actions())
        letters << QKeySequence::mnemonic(menu->text()).toString();
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        if (button->window() == &window)
            letters << QKeySequence::mnemonic(button->text()).toString();
    QCOMPARE(letters.size(), 3 + 8);
    QVERIFY2(!letters.contains(QString()), qPrintable(letters.join(u' ')));
    QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
}

void TestGerman::dateShowsFourDigitYear()
{
    TMain window;
    auto* date = window.findChild<QDateEdit*>(QStringLiteral("Datum_DateTimePicker"));
    // Day, month and year cannot be mistaken for one another here, and a format with a two-digit
    // year would give 15.12.26.
    date->setDate(QDate(2026, 12, 15));
    QCOMPARE(date->text(), QStringLiteral("15.12.2026"));
}

void TestGerman::germanTextsFitTheirControls()
{
    // The longer German words widen the controls instead of being cut off.
    TMain window;
    window.show();
    // The layout gives the controls their real sizes when the window is shown, so measuring has to
    // wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList clipped;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisible())
            continue;
        // textRoom gives the width needed and the width there is. A negative second value leaves
        // the control out of the check.
        const auto [needed, available] = textRoom(control);
        if (available >= 0 && needed > available)
            clipped << QStringLiteral("%1 (needs %2, has %3)")
                           .arg(control->objectName())
                           .arg(needed)
                           .arg(available);
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
}

void TestGerman::stationsDialogIsGermanWithEveryColumnShown()
{
    StationBook book;
    RecordingDialogs dialogs;
    StationsDialog dialog(book, dialogs);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QMap<QString, QString> german = stationTexts(dialog);
    QCOMPARE(german.keys(), m_englishStations.keys());
    QStringList untranslated;
    for (auto it = m_englishStations.cbegin(); it != m_englishStations.cend(); ++it)
        // The book's lines it cannot show are the file's own text.
        if (german.value(it.key()) == it.value() && it.key() != u"problemLabel")
            untranslated << it.key() + QStringLiteral(": ") + it.value();
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
    QVERIFY2(german.value(QStringLiteral("problemLabel")).startsWith(QStringLiteral("Hier nicht")),
             qPrintable(german.value(QStringLiteral("problemLabel"))));
    // The intro breaks nowhere inside a form of a network port.
    const QString intro = german.value(QStringLiteral("introLabel"));
    QVERIFY2(intro.contains(QStringLiteral("oder rfc2217://\u2060HOST:PORT")), qPrintable(intro));
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, intro);
    const qsizetype form = intro.indexOf(QStringLiteral("rfc2217:"));
    lines.setPosition(int(form));
    QVERIFY(lines.toNextBoundary() >= form + QStringLiteral("rfc2217://\u2060HOST:PORT").size());

    // Every column in view, each wide enough for its heading.
    const auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("stationTable"));
    const QHeaderView* header = table->horizontalHeader();
    for (int column = 0; column < table->columnCount(); ++column) {
        const int left = header->sectionViewportPosition(column);
        const int width = header->sectionSize(column);
        const int needed =
            header->fontMetrics().horizontalAdvance(table->horizontalHeaderItem(column)->text());
        QVERIFY2(left >= 0 && left + width <= table->viewport()->width() && width >= needed,
                 qPrintable(QStringLiteral("column %1 at %2, %3 wide (needs %4) in %5")
                                .arg(column)
                                .arg(left)
                                .arg(width)
                                .arg(needed)
                                .arg(table->viewport()->width())));
    }
}

void TestGerman::theHelpIsGerman()
{
    // The catalogue names the German document, and the build puts it beside the program,
    // where the window looks for it first.
    QCOMPARE(Resource::HelpFileOfLanguage.toString(), QStringLiteral("nuv_ini_help_de.html"));
    const QString beside = QFileInfo(QStringLiteral(NUV_INI_PROGRAM))
                               .dir()
                               .filePath(Resource::HelpFileOfLanguage.toString());
    QFile file(beside);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(beside));
    const QByteArray html = file.readAll();
    QVERIFY(html.contains("<html lang=\"de\">"));
    QVERIFY(html.contains("id=\"nuv-ini-stationen\""));
}

void TestGerman::historyDialogIsGerman()
{
    HistoryDialog dialog(QStringLiteral("north"), Logbook(m_logbook));
    const QMap<QString, QString> german = historyTexts(dialog);
    QCOMPARE(german.keys(), m_englishHistory.keys());
    QVERIFY(german.size() >= 10);
    QStringList untranslated;
    for (auto it = m_englishHistory.cbegin(); it != m_englishHistory.cend(); ++it)
        if (german.value(it.key()) == it.value() && !staysTheSame(it.value()))
            untranslated << it.key() + QStringLiteral(": ") + it.value();
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
    QCOMPARE(german.value(QStringLiteral("title")), QStringLiteral("Verlauf von north"));
}

void TestGerman::nuvctlSpeaksGerman()
{
    const QString help = Nuvctl::helpText();
    // Only the beginning is compared, as the rest of the help is examined piece by piece below.
    QVERIFY2(help.startsWith(QLatin1String("Aufruf: nuvctl BEFEHL")), qPrintable(help));
    // Every command's line: the synopsis stays, what it does is said in German.
    const auto commandLines = [](const QString& text) {
        // The indented lines under the commands' heading, up to the first line that is not.
        const QStringList all = text.split(u'\n');
        QStringList lines;
        // Lines before the first indented one are passed over, and the first line without an
        // indent after it ends the block. An empty line is enough for that, so later indented
        // parts of the help stay out.
        for (const QString& line : all) {
            if (line.startsWith(u"  "))
                lines << line;
            else if (!lines.isEmpty())
                break;
        }
        return lines;
    };
    const QStringList english = commandLines(m_englishHelp);
    const QStringList german = commandLines(help);
    // Must hold before the loop, which uses one index for both lists.
    QCOMPARE(german.size(), english.size());
    QVERIFY(english.size() >= 16); // a synopsis and a line of what it does, for each command
    for (qsizetype i = 0; i < english.size(); ++i) {
        // Six spaces mark a line that says what a command does, and it must differ. Lines with a
        // smaller indent hold the synopsis, which has to stay as it is.
        if (english[i].startsWith(QLatin1String("      ")))
            QVERIFY2(german[i] != english[i], qPrintable(english[i]));
        else
            QCOMPARE(german[i], english[i]);
    }
    QVERIFY2(help.contains(
                 QStringLiteral("eine Parameterdatei oder einen Satz des Logbuchs entschlüsseln")),
             qPrintable(help));
    // Qt's own part of the help, from Qt's catalogue, follows the program's.
    QVERIFY2(help.contains(QStringLiteral("Serieller Port: ttyUSB0")), qPrintable(help));
    // This sentence comes from Qt itself and would still be English if Qt's own catalogue were not
    // loaded.
    QVERIFY2(!help.contains(QLatin1String("Displays help on commandline options.")),
             qPrintable(help));

    // Names a file that is not in the folder, to bring out the message for a failed load.
    const Run missing = nuvctl({QStringLiteral("show"), m_folder.filePath(QStringLiteral("no"))});
    QVERIFY2(missing.err.startsWith(QLatin1String("Fehler beim Laden des Parametersatzes!")),
             qPrintable(missing.err));
}

void TestGerman::programsLoadTheCatalogueOfTheLocale_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("start");
    QTest::newRow("nuv_ini, German") << NUV_INI_PROGRAM << QStringList{"--help"} << "de_DE.UTF-8"
                                     << "Aufruf: nuv_ini [Optionen] [FILE]";
    // An Austrian locale, so the German catalogue must also be found for a country other than
    // Germany.
    QTest::newRow("nuvctl, German") << NUVCTL_PROGRAM << QStringList{"bogus"} << "de_AT.UTF-8"
                                    << "nuvctl: unbekannter Befehl 'bogus'";
    // Without a catalogue for the language the program falls back to the English source texts.
    QTest::newRow("nuv_ini, a language not shipped")
        << NUV_INI_PROGRAM << QStringList{"--help"} << "sv_SE.UTF-8"
        << "Usage: nuv_ini [options] [FILE]";
    QTest::newRow("nuvctl, English") << NUVCTL_PROGRAM << QStringList{"bogus"} << "en_GB.UTF-8"
                                     << "nuvctl: unknown command 'bogus'";
}

// Starts the real programs, since each picks its catalogue at its own start and this test process
// has already been switched to German.
void TestGerman::programsLoadTheCatalogueOfTheLocale()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, language);
    QFETCH(QString, start);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These three take precedence over LANG for the language of messages. If one were set where
    // the test runs, it would overrule the row's locale.
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    environment.insert(QStringLiteral("LANG"), language);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Also fails if the program could not be started.
    QVERIFY(process.waitForFinished(30000));
    // Joins both outputs, so a row need not say whether its text is a help page or an error
    // message.
    const QString said =
        QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    QVERIFY2(said.startsWith(start), qPrintable(said));
}

void TestGerman::machineReadableOutputStaysTheSame()
{
    // Repeats the commands recorded in English. The files in the folder are the same, so a
    // difference can come only from the language.
    for (const auto& [arguments, english] : m_englishRuns) {
        const QString what = arguments.join(u' ');
        const Run german = nuvctl(arguments);
        QVERIFY2(german.status == english.status, qPrintable(what));
        // JSON is read by other programs and must match to the last character. In the other
        // reports the names in the first column must match, while the words beside them may be
        // translated.
        if (arguments.contains(QStringLiteral("--json")))
            QVERIFY2(german.out == english.out, qPrintable(what)); // keys and values alike
        else
            QVERIFY2(nameColumn(german.out) == nameColumn(english.out), qPrintable(what));
        // Messages are for people, so where the English run printed one, the German run must print
        // a different one. Commands that printed no error are passed over.
        if (!english.err.isEmpty())
            QVERIFY2(german.err != english.err, qPrintable(what + u'\n' + german.err));
    }
}

void TestGerman::logbookEntriesInTheReadersLanguage()
{
    // Recorded in German: the same read, and one from before the logbook kept words as data.
    LogEntry old;
    old.frontEnd = LogFrontEnd::Window;
    old.operation = LogOperation::Clock;
    old.station = QStringLiteral("lake");
    old.outcome = LogOutcome::Ok;
    old.message = QStringLiteral("Uhr von lake auf 2025-01-01 00:00:00 UTC gestellt");
    const LogEntry silent = TransferRecord::entry(
        LogFrontEnd::Nuvctl, {TransferResult::Operation::Read, TransferResult::End::NoResponse},
        QStringLiteral("lake"), QStringLiteral("/dev/pts/9"), std::nullopt);
    QVERIFY(silent.message != QStringLiteral("NUV does not respond!")); // German indeed
    QVERIFY(!Logbook(m_wordsLogbook).record(QList<LogEntry>{silent, old}).failed());
    const auto whatColumn = [](const QString& listing) {
        QStringList what;
        for (const QString& line : listing.split(u'\n', Qt::SkipEmptyParts))
            what << line.section(u'\t', 7);
        return what;
    };

    // Read in German, in-process.
    QString out;
    QTextStream stream(&out);
    LogListing(stream).print(Logbook(m_wordsLogbook), {}, {});
    QCOMPARE(whatColumn(out), (QStringList{old.message, silent.message,
                                           "Datum und Uhrzeit gesetzt auf 2026-03-01 02:10:00 UTC",
                                           silent.message}));

    // Read in English, by the program itself.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.filePath(QStringLiteral("words")));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(NUVCTL_PROGRAM), {QStringLiteral("log")});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(
        whatColumn(QString::fromUtf8(process.readAllStandardOutput())),
        (QStringList{old.message, "NUV does not respond!",
                     "Date and time set to 2026-03-01 02:10:00 UTC", "NUV does not respond!"}));
}

// Widgets need a full QApplication, which this main creates.
QTEST_MAIN(TestGerman)
#include "tst_german.moc"
