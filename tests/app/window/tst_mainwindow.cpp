#include "About.h"
#include "ComComboBox.h"
#include "DesktopIdentity.h"
#include "FormBinding.h"
#include "Gauge.h"
#include "HelpFile.h"
#include "LabeledEdit.h"
#include "ParameterFieldTable.h"
#include "RecordingDialogs.h"
#include "Resource.h"
#include "SpinEdit.h"
#include "SystemDialogs.h"
#include "TestWindow.h"
#include "TextRoom.h"
#include "WidgetLookup.h"
#include "mainfrm.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Index of a named field in the ParameterSet, so the tests need not repeat positions as numbers.
// The name must be in the table: the result of find is used directly.
std::size_t position(const char* field)
{
    return ParameterFieldTable::find(QString::fromLatin1(field))->position;
}

// Closes the modal window that appears next, as a user pressing its OK button would.
void closeNextModal()
{
    // Must be called before the modal window is opened. The zero timer fires once an event loop
    // runs, which is then the modal window's own loop; queued afterwards, it would come too late,
    // since opening blocks until the window closes. With no modal dialog up, the cast gives null
    // and nothing is closed.
    QTimer::singleShot(0, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->accept();
    });
}

} // namespace

// The fixture for the window tests. Qt Test runs the private slots as tests, except init, cleanup
// and those ending in _data, which it calls around them. QVERIFY and QCOMPARE return from the slot
// on failure, so anything global a test changes has to be put back before its first check.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Enter presses the date button, which talks to the port: the window's port is no real
    // device, and the selector offers no real port to pick.
    TestWindow m_window;
    // A reference into m_window, so it is declared after it: members are initialised in order of
    // declaration. The tests compare absolute counts in these records, which therefore have to
    // start empty for each of them.
    RecordingDialogs& m_dialogs = m_window.dialogs;

    // Apart from init, noTextWiderThanItsControl calls this to rebuild the window under another
    // font. The help file is set here because the F1 and help menu tests compare the opened URL
    // with it.
    void makeWindow()
    {
        m_window.open();
        m_window->setHelpFile(QStringLiteral(NUV_HELP_FILE));
    }
    // The real About box, behind the real dialogs.
    TAboutDlg& aboutBox()
    {
        // Asking for the box also switches the window over to its real dialogs, and they stay in
        // force until setDialogs is called again. A test that wants to go on recording has to hand
        // m_dialogs back itself.
        m_window->setDialogs(m_window->systemDialogs());
        return m_window->systemDialogs().aboutBox();
    }

    QWidget& w() { return *m_window; }

private slots:
    // Runs before every test function and, for those with data, before every row, so a row never
    // sees fields edited by the row before it.
    void init() { makeWindow(); }
    void cleanup() { m_window.close(); }

    // The slots are declared here and defined below in the same order. A slot with a _data partner
    // runs once per row that the partner adds.
    void startShowsDefaultsNowAndEmptyGauge();
    void objectNamesAndCaptions();
    void editedFieldSurvivesModalWindows_data();
    void editedFieldSurvivesModalWindows();
    void enterPressesDateButton_data();
    void enterPressesDateButton();
    void spinFieldCorrectedOnlyAfterFocus();
    void parameterSetShownAndCollected();
    void gaugeService();
    void errorDisplayText_data();
    void errorDisplayText();
    void errorDisplayUsesTitleAndErrorSign();
    void guardedHandlerShowsEscapedError();
    void f1AsksHelpForFieldKeyword_data();
    void f1AsksHelpForFieldKeyword();
    void helpMenuOpensContents();
    void missingHelpFileIsReported();
    void aboutBoxCaptionEqualsWindowCaption();
    void hintsGoToStatusBarOnly();
    void noTextWiderThanItsControl_data();
    void noTextWiderThanItsControl();
    void controlsDoNotOverlap();
    void tabFollowsReadingOrder();
    void exitButtonClosesTheWindow();
    void iconWithoutAnInstalledTheme();
    void keysTriggerTheirActions_data();
    void keysTriggerTheirActions();
    void refusedKeysAreTold_data();
    void refusedKeysAreTold();
};

void TestMainWindow::startShowsDefaultsNowAndEmptyGauge()
{
    // The expected values come from the same default and conversion functions the program has, so
    // this checks that the window applies them at start, not what the defaults are.
    ParameterFields expected;
    SetDefaultFields(expected);
    QCOMPARE(m_window->fields(), expected);
    QCOMPARE(child<QComboBox>(w(), "rs232_mode_ComboBox")->currentText(),
             QStringLiteral("Absolute value"));

    // Zeroed first, so that a byte the conversion might leave alone compares as 0 and not as
    // whatever was in memory.
    ParameterSet expectedSet{};
    FormToParameterSet(expected, expectedSet);
    QCOMPARE(m_window->parameterSet(), expectedSet);

    // The clock is read after the window was filled, so the two differ by the time it took to
    // open. Less than 60 seconds either way passes: 59 is accepted, 60 is not.
    const QDateTime now = QDateTime::currentDateTime();
    const auto* date = child<QDateEdit>(w(), "Datum_DateTimePicker");
    const auto* time = child<QTimeEdit>(w(), "Uhrzeit_DateTimePicker");
    QVERIFY(qAbs(QDateTime(date->date(), time->time()).secsTo(now)) < 60);
    QVERIFY(date->calendarPopup());
    // Without seconds in the format the user could not see or set them, though they are sent to
    // the clock as part of the time.
    QVERIFY(time->displayFormat().contains(QLatin1String("ss")));

    QCOMPARE(child<Gauge>(w(), "COM_ProgressBar")->percentText(), QStringLiteral("0%"));
    QCOMPARE(m_window->gauge(), 0);
}

void TestMainWindow::objectNamesAndCaptions()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("Main"));
    QCOMPARE(m_window->windowTitle(), Resource::Title);
    QVERIFY(QGuiApplication::applicationDisplayName() != Resource::Title); // captions stay exact
    // The captions' words and blanks as they always were, each with its Alt letter.
    const QList<std::pair<const char*, QString>> captions{
        {"Date_Button", "Set &date "},
        {"Time_Button", "Set &time"},
        {"Default_Button", "  Set default &values  "},
        {"Empfangen_Button", "&Receive parameters"},
        {"Senden_Button", "  &Send parameters   "},
        {"Quit_Button", "      E&xit program      "},
    };
    for (const auto& [button, caption] : captions)
        QCOMPARE(child<QPushButton>(w(), button)->text(), caption);
    QCOMPARE(child<QGroupBox>(w(), "GroupBox5")->title(), QStringLiteral("Global parameters "));
    QCOMPARE(child<QLabel>(w(), "Label7")->text(), QStringLiteral("X-Sensor:"));
    QCOMPARE(child<QLabel>(w(), "Label7Y")->text(), QStringLiteral("Y-Sensor:"));
    QCOMPARE(child<QLabel>(w(), "Label7Z")->text(), QStringLiteral("Z-Sensor:"));
    QCOMPARE(child<LabeledEdit>(w(), "K5_Edit")->labelText(), QStringLiteral("K5 <= "));
    QCOMPARE(child<LabeledEdit>(w(), "K2_Edit")->typingLimit(), 3);
    QCOMPARE(child<LabeledEdit>(w(), "K3_Edit")->typingLimit(), 4);
    QVERIFY(child<QPushButton>(w(), "Date_Button")->isDefault());
    QVERIFY(child<QComboBox>(w(), "rs232_mode_ComboBox")->isEditable());
    QVERIFY(!child<QComboBox>(w(), "ComComboBox")->isEditable());
    QCOMPARE(child<SpinEdit>(w(), "data_interval_Edit")->maximum(), 120);
    QCOMPARE(child<SpinEdit>(w(), "Alarm_Edit")->maximum(), 9);
    QCOMPARE(child<SpinEdit>(w(), "KorrekturZ_Edit")->minimum(), 1);

    // The visible words, without the mnemonic marks.
    const auto words = [](const QAction* action) { return QString(action->text()).remove(u'&'); };
    QStringList menu;
    for (const QAction* top : m_window->menuBar()->actions()) {
        menu << words(top);
        for (const QAction* entry : top->menu()->actions())
            menu << QStringLiteral("  ") + words(entry) + u'=' + entry->objectName();
    }
    QCOMPARE(menu,
             (QStringList{"File", "  Load parameter set=Parametersatzladen",
                          "  Save parameter set=Menu_Speichern", "  Stations...=Menu_Stations",
                          "  History...=Menu_History", "  Logbook...=Menu_Logbook", "  =",
                          "  Exit=Menu_Beenden", "NUV", "  Receive parameters=Menu_Empfangen",
                          "  Send parameters=Menu_Senden",
                          "  Set clock to this PC's UTC time=Menu_UtcClock", "Help",
                          "  NUV_Ini...=HilfeMenu_Hilfe", "  NUV...=HilfeMenu_NUVHilfe",
                          "  About...=HILFEMENU_Ueber"}));
}

void TestMainWindow::editedFieldSurvivesModalWindows_data()
{
    // The number selects the branch of the switch in the test; anything other than 0 or 1 falls to
    // the activation case.
    QTest::addColumn<int>("modal");
    QTest::newRow("About box") << 0;
    QTest::newRow("message box") << 1;
    QTest::newRow("window activated again") << 2;
}

void TestMainWindow::editedFieldSurvivesModalWindows()
{
    QFETCH(int, modal);
    auto* offset = child<QLineEdit>(w(), "OffsetY_Edit");
    auto* k5 = child<LabeledEdit>(w(), "K5_Edit");
    // Three kinds of control are changed without collecting them into the parameter set. If the
    // window refilled its form from the set after a modal window or on activation, these edits
    // would be lost.
    offset->setText(QStringLiteral("1234"));
    k5->setText(QStringLiteral("77"));
    child<QCheckBox>(w(), "display_light_CheckBox")->setChecked(false);

    switch (modal) {
    case 0:
        // The order matters: switch to the real dialogs, queue the closing, then trigger, because
        // trigger returns only when the box has been closed.
        aboutBox();
        closeNextModal();
        child<QAction>(w(), "HILFEMENU_Ueber")->trigger();
        m_window->setDialogs(m_dialogs);
        break;
    case 1: {
        // Lives only in this block, so m_dialogs is handed back before the block ends and the
        // window is not left with dialogs that are gone.
        SystemDialogs real(w()); // the real modal box this time
        m_window->setDialogs(real);
        closeNextModal();
        m_window->showMessage(Resource::CaptionNuv, Resource::ReadSuccessful, false);
        m_window->setDialogs(m_dialogs);
        break;
    }
    default: {
        // The two events are sent directly, in the order of a user leaving the window and coming
        // back, so the case does not depend on a window manager.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(m_window.get(), &deactivate);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(m_window.get(), &activate);
        break;
    }
    }
    // Lets anything the closing or activation has posted run first; a late refill of the form
    // would otherwise go unseen by the checks below.
    QApplication::processEvents();

    QCOMPARE(offset->text(), QStringLiteral("1234"));
    QCOMPARE(k5->text(), QStringLiteral("77"));
    QVERIFY(!child<QCheckBox>(w(), "display_light_CheckBox")->isChecked());
}

void TestMainWindow::enterPressesDateButton_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    // One row per kind of control, because each handles Enter in its own way before the window
    // gets it. The keypad's Enter is a different key code from Return and has a row of its own.
    QTest::newRow("offset, Return") << "OffsetX_Edit" << int(Qt::Key_Return);
    QTest::newRow("offset, keypad Enter") << "OffsetZ_Edit" << int(Qt::Key_Enter);
    QTest::newRow("labelled edit") << "K7_Edit" << int(Qt::Key_Return);
    QTest::newRow("spin field") << "KorrekturY_Edit" << int(Qt::Key_Return);
    QTest::newRow("check box") << "digin_CheckBox" << int(Qt::Key_Return);
}

void TestMainWindow::enterPressesDateButton()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    QSignalSpy dateClicks(child<QPushButton>(w(), "Date_Button"), &QPushButton::clicked);
    QSignalSpy timeClicks(child<QPushButton>(w(), "Time_Button"), &QPushButton::clicked);
    QWidget* target = m_window->findChild<QWidget*>(field);
    QVERIFY(target);
    // A spin box hands its keys to an inner line edit. The press starts there, where typing would,
    // and still has to end at the date button.
    QWidget* receiver = target;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(target))
        receiver = spin->findChild<QLineEdit*>();
    // Empty for a control that is no line edit; the text is compared again only for those that
    // are, to show that Enter left it unchanged.
    const QString before =
        qobject_cast<QLineEdit*>(target) ? qobject_cast<QLineEdit*>(target)->text() : QString();
    // Real keypad keys carry the keypad modifier, so the simulated one does too.
    QTest::keyClick(receiver, Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // Exactly one click: a second would mean that two handlers took the same key. The time button
    // beside it must stay untouched.
    QCOMPARE(dateClicks.count(), 1);
    QCOMPARE(timeClicks.count(), 0);
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        QCOMPARE(edit->text(), before);
}

void TestMainWindow::spinFieldCorrectedOnlyAfterFocus()
{
    // A read showing 0 in every spin field.
    m_window->parameterSet().fill(0);
    // Shows the zeros as they are, although the correction fields start at 1: a value read from
    // the device is not altered just by showing it.
    m_window->ParameterSetToForm();
    auto* x = child<SpinEdit>(w(), "KorrekturX_Edit");
    auto* y = child<SpinEdit>(w(), "KorrekturY_Edit");
    QCOMPARE(x->text(), QStringLiteral("0"));

    // Focus can only be held in the active window, so it is activated and waited for before the
    // focus is moved.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    x->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(x->hasFocus());
    y->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(y->hasFocus());
    // Leaving the field raised 0 to the minimum of 1.
    QCOMPARE(x->text(), QStringLiteral("1"));
    QCOMPARE(y->text(), QStringLiteral("0")); // still inside

    // Only the field that was left has changed. The one still in focus and those never entered are
    // collected as the 0 that was read, so a read followed by a send does not alter them unasked.
    m_window->FormToParameterSet();
    QCOMPARE(m_window->parameterSet()[position("correction_x")], 1);
    QCOMPARE(m_window->parameterSet()[position("correction_y")], 0);
    QCOMPARE(m_window->parameterSet()[position("correction_z")], 0);
    QCOMPARE(m_window->parameterSet()[position("alarm_k")], 0);
}

void TestMainWindow::parameterSetShownAndCollected()
{
    // A reference to the window's own set: writing to it changes what the form will show next, and
    // collecting writes back into it.
    ParameterSet& set = m_window->parameterSet();
    // Neighbouring bytes differ, so two fields swapped in the form would show. The cast keeps the
    // low 8 bits: index 10 gives 73, and an index of 37 would give 262, kept as 6.
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = std::uint8_t(i * 7 + 3);
    // The pattern has to be narrowed where a control cannot hold an arbitrary byte: the output
    // format needs an existing item, and a check box gives back only 0 or 1. The flags take the
    // parity of their position.
    set[position("rs232_mode")] = 2;
    for (const std::size_t flag :
         {position("digital_input"), position("display_light"), position("print_date_time")})
        set[flag] = flag % 2;
    // A copy, needed because collecting overwrites the set itself.
    const ParameterSet original = set;
    m_window->ParameterSetToForm();
    QCOMPARE(child<QComboBox>(w(), "rs232_mode_ComboBox")->currentText(),
             QStringLiteral("Absolute + relative values"));
    set.fill(0xEE);
    set = original;
    // After the trip through the form every byte must be as it was, including any that no control
    // shows.
    m_window->FormToParameterSet();
    QCOMPARE(set, original);

    // An unknown output format shows empty and comes back as "none selected".
    set[position("rs232_mode")] = 7;
    m_window->ParameterSetToForm();
    QCOMPARE(child<QComboBox>(w(), "rs232_mode_ComboBox")->currentText(), QString());
    m_window->FormToParameterSet();
    // 255 is -1, the index QComboBox uses for no selection, held in one byte. The unknown 7 is not
    // kept.
    QCOMPARE(set[position("rs232_mode")], 255);

    // Typed text in the output format selector selects no item.
    auto* mode = child<QComboBox>(w(), "rs232_mode_ComboBox");
    // A valid item is selected and its text then typed over, so the result follows from the typed
    // words and not from a selector that was empty to begin with.
    mode->setCurrentIndex(1);
    mode->lineEdit()->selectAll();
    QTest::keyClicks(mode->lineEdit(), QStringLiteral("Something"));
    m_window->FormToParameterSet();
    QCOMPARE(set[position("rs232_mode")], 255);

    // Longer K values than the typing limit are shown whole.
    ParameterEncoding::putUInt16(set, position("k1"), 65535);
    m_window->ParameterSetToForm();
    QCOMPARE(child<LabeledEdit>(w(), "K1_Edit")->text(), QStringLiteral("65535"));
}

void TestMainWindow::gaugeService()
{
    auto* gauge = child<Gauge>(w(), "COM_ProgressBar");
    m_window->setGauge(25);
    QCOMPARE(gauge->percentText(), QStringLiteral("25%"));
    // A percentage above 100 is held at 100, in the shown text and in the stored value alike.
    m_window->setGauge(250);
    QCOMPARE(gauge->percentText(), QStringLiteral("100%"));
    QCOMPARE(m_window->gauge(), 100);
}

void TestMainWindow::errorDisplayText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The rows fix when a dot is added: after a letter, a digit or a slash, but not after a dot, a
    // closing parenthesis, an exclamation mark or a dash. Only the end of the whole text counts,
    // so a first line ending in a parenthesis does not spare the second its dot.
    QTest::newRow("plain") << "Unable to open com port"
                           << "Unable to open com port.";
    QTest::newRow("ends in dot") << "Done."
                                 << "Done.";
    QTest::newRow("ends in parenthesis") << "Unable to open com port (Permission denied)"
                                         << "Unable to open com port (Permission denied)";
    QTest::newRow("remedy on a second line")
        << "Unable to open com port (Permission denied)\nRun this, then log out and in again."
        << "Unable to open com port (Permission denied)\nRun this, then log out and in again.";
    QTest::newRow("second line without dot") << "Unable to open com port (x)\nDo this"
                                             << "Unable to open com port (x)\nDo this.";
    QTest::newRow("ends in exclamation mark") << "Failed!"
                                              << "Failed!";
    QTest::newRow("ends in dash") << "a -"
                                  << "a -";
    QTest::newRow("ends in slash") << "a/"
                                   << "a/.";
    QTest::newRow("ends in digit") << "error 5"
                                   << "error 5.";
    // The last character takes two bytes in UTF-8. It has to be judged as a letter, not by its
    // last byte.
    QTest::newRow("ends in umlaut")
        << QString::fromUtf8("Fehler ä") << QString::fromUtf8("Fehler ä.");
    // An empty text has no last character to look at and stays empty instead of becoming a lone
    // dot.
    QTest::newRow("empty") << ""
                           << "";
}

void TestMainWindow::errorDisplayText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(TMain::errorDisplayText(text), shown);
}

void TestMainWindow::errorDisplayUsesTitleAndErrorSign()
{
    // showError supplies the title, the sign and the final dot by itself.
    m_window->showError(QStringLiteral("Unable to open com port"));
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages[0].caption, Resource::Title);
    QCOMPARE(m_dialogs.messages[0].text, QStringLiteral("Unable to open com port."));
    QVERIFY(m_dialogs.messages[0].errorIcon);

    // showMessage passes on the caption and sign it is given, and the text arrives with the dots
    // it already had.
    m_window->showMessage(Resource::CaptionNuv, Resource::WriteSuccessful, false);
    QCOMPARE(m_dialogs.messages.size(), 2);
    QCOMPARE(m_dialogs.messages[1].caption, QStringLiteral("NUV"));
    QCOMPARE(m_dialogs.messages[1].text, QStringLiteral("Parameter write successful..."));
    QVERIFY(!m_dialogs.messages[1].errorIcon);
}

void TestMainWindow::guardedHandlerShowsEscapedError()
{
    // Set by the destructor of a local object, to show that leaving a handler by exception still
    // unwinds it. Handlers may therefore rely on destructors to release what they hold.
    bool cleanedUp = false;
    m_window->runGuarded([&] {
        struct Guard
        {
            bool& flag;
            ~Guard() { flag = true; }
        } guard{cleanedUp};
        // runGuarded must catch this and turn it into one message; if it escaped, the checks below
        // would not be reached. The text is compared by its start because the reason follows it.
        throw EComPort(EComPort::OpenFailed, QStringLiteral("No such file or directory"));
    });
    QVERIFY(cleanedUp);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages[0].caption, Resource::Title);
    QVERIFY(m_dialogs.messages[0].text.startsWith(EComPort::OpenFailed));
    QVERIFY(m_dialogs.messages[0].errorIcon);
}

void TestMainWindow::f1AsksHelpForFieldKeyword_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keyword");
    // The keywords are the help topics, and several fields may share one, as the K fields do.
    QTest::newRow("K5") << "K5_Edit"
                        << "NUV_Ini: K0 .. K8";
    QTest::newRow("spin field") << "data_interval_Edit"
                                << "NUV_Ini: Datenintervall";
    QTest::newRow("check box") << "display_light_CheckBox"
                               << QString::fromUtf8("NUV_Ini: Displaybeleuchtung ständig an?");
    QTest::newRow("date picker") << "Datum_DateTimePicker"
                                 << "NUV_Ini: Setzen von Datum und Uhrzeit";
    QTest::newRow("output format") << "rs232_mode_ComboBox"
                                   << "NUV_Ini: RS-232 Modus";
    QTest::newRow("offset") << "OffsetZ_Edit"
                            << "NUV_Ini: Sensoren";
    // A control without a keyword of its own falls back to the general topic, so F1 opens
    // something everywhere it is pressed.
    QTest::newRow("button without keyword") << "Senden_Button"
                                            << "NUV_Ini";
}

void TestMainWindow::f1AsksHelpForFieldKeyword()
{
    QFETCH(QString, field);
    QFETCH(QString, keyword);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QWidget* target = m_window->findChild<QWidget*>(field);
    QVERIFY(target);
    target->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(target->hasFocus());
    // Sent to whichever widget holds the focus, as a real key press is, since that is where the
    // search for a keyword has to begin.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);

    QCOMPARE(m_dialogs.messages.size(), 0);
    QCOMPARE(m_dialogs.openedUrls.size(), 1);
    const QUrl url = m_dialogs.openedUrls[0];
    // toLocalFile leaves out the fragment, so the file and the place within it are compared
    // separately. The expected anchor is computed by HelpFile, which means this checks the choice
    // of keyword; helpMenuOpensContents compares anchors literally.
    QCOMPARE(url.toLocalFile(), QFileInfo(QStringLiteral(NUV_HELP_FILE)).absoluteFilePath());
    QCOMPARE(url.fragment(), HelpFile::anchorFor(keyword));
}

void TestMainWindow::helpMenuOpensContents()
{
    child<QMenuBar>(w(), "MainMenu");
    child<QAction>(w(), "HilfeMenu_Hilfe")->trigger();
    child<QAction>(w(), "HilfeMenu_NUVHilfe")->trigger();
    QCOMPARE(m_dialogs.openedUrls.size(), 2);
    // The two entries open different places in the same file, recorded in the order they were
    // triggered.
    QCOMPARE(m_dialogs.openedUrls[0].fragment(), QStringLiteral("nuv-ini"));
    QCOMPARE(m_dialogs.openedUrls[1].fragment(), QStringLiteral("nuv"));
}

void TestMainWindow::missingHelpFileIsReported()
{
    // Two ways to have no help file, a path that does not exist and an empty one, must both end in
    // an error naming the file and must not reach the browser.
    m_window->setHelpFile(QStringLiteral("/nonexistent/nuv_ini_help.html"));
    m_window->showHelp(QStringLiteral("NUV_Ini: Sensoren"));
    m_window->setHelpFile(QString());
    m_window->showHelp(QString());
    QCOMPARE(m_dialogs.openedUrls.size(), 0);
    QCOMPARE(m_dialogs.messages.size(), 2);
    for (const Message& message : m_dialogs.messages) {
        QVERIFY(message.errorIcon);
        QVERIFY(message.text.contains(Resource::HelpFileName));
    }

    // The browser refusing is reported too.
    m_window->setHelpFile(QStringLiteral(NUV_HELP_FILE));
    m_dialogs.viewerOpens = false;
    m_window->showHelp(QStringLiteral("NUV_Ini: Sensoren"));
    QCOMPARE(m_dialogs.messages.size(), 3);
}

void TestMainWindow::aboutBoxCaptionEqualsWindowCaption()
{
    // Help > About... goes through the window's dialogs like every other dialog.
    child<QAction>(w(), "HILFEMENU_Ueber")->trigger();
    // Still the recording dialogs at this point: the request is counted and no real box opens.
    // Calling aboutBox() earlier would have switched them.
    QCOMPARE(m_dialogs.aboutBoxes, 1);

    TAboutDlg* about = &aboutBox();
    QCOMPARE(about->objectName(), QStringLiteral("AboutDlg"));
    QVERIFY(!about->isVisible());
    QCOMPARE(about->windowTitle(), m_window->windowTitle());

    // Esc closes it with the result OK, like the OK button.
    QTimer::singleShot(0, [about] { QTest::keyClick(about, Qt::Key_Escape); });
    child<QAction>(w(), "HILFEMENU_Ueber")->trigger();
    QCOMPARE(about->result(), int(QDialog::Accepted));
    QVERIFY(!about->isVisible());
    // The same address proves that the box was not built a second time.
    QCOMPARE(&aboutBox(), about); // made once, kept with the window
    const auto* picture = about->findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(picture && !picture->pixmap().isNull());
}

void TestMainWindow::hintsGoToStatusBarOnly()
{
    auto* bar = child<QStatusBar>(w(), "StatusBar1");
    auto* button = child<QPushButton>(w(), "Senden_Button");
    // With no position given, the pointer goes to the middle of the control. The message follows
    // from events handled later, hence the waiting compare.
    QTest::mouseMove(button);
    QTRY_COMPARE(bar->currentMessage(), QStringLiteral("Send new parameter set to NUV"));
    // Moving straight to another control must replace the first hint, not leave it standing.
    QTest::mouseMove(child<SpinEdit>(w(), "Alarm_Edit"));
    QTRY_COMPARE(bar->currentMessage(),
                 QString::fromUtf8("Alarm will be triggerd if value is exceeded within 10 "
                                   "minutes. Recommended: 4 (at 50°N)"));

    // A tool tip would show a hint a second time, beside the control, so none may have one.
    for (const QWidget* control : m_window->findChildren<QWidget*>())
        QVERIFY2(control->toolTip().isEmpty(), qPrintable(control->objectName()));
    QCOMPARE(child<QLineEdit>(w(), "OffsetX_Edit")->statusTip(),
             QStringLiteral("Set offset of X-sensor."));
}

void TestMainWindow::noTextWiderThanItsControl_data()
{
    QTest::addColumn<QString>("family");
    // An empty family means that the font is left alone. The other rows are added only for fonts
    // installed on the machine, so their number differs from one machine to the next.
    QTest::newRow("default font") << QString();
    // The widest of the common Linux UI fonts, and the one the program's packages pull in.
    for (const char* family : {"DejaVu Sans", "Liberation Sans", "Noto Sans", "Cantarell"})
        if (QFontDatabase::families().contains(QLatin1String(family)))
            QTest::newRow(family) << QString::fromLatin1(family);
}

void TestMainWindow::noTextWiderThanItsControl()
{
    QFETCH(QString, family);
    // init has already built a window in the desktop font. It is closed and rebuilt after the font
    // is set, so that the layout is worked out for that font from the start.
    cleanup();
    const QFont saved = QApplication::font();
    if (!family.isEmpty())
        QApplication::setFont(QFont(family));
    makeWindow();

    QStringList clipped;
    for (QWidget* control : m_window->findChildren<QWidget*>()) {
        if (!control->isVisible())
            continue;
        // Gives the width the text needs and the width there is. A negative available width marks
        // a control to be passed over.
        const auto [needed, available] = textRoom(control);
        if (available >= 0 && needed > available)
            clipped << QStringLiteral("%1 (%2 needs %3, has %4)")
                           .arg(control->objectName(), control->fontInfo().family())
                           .arg(needed)
                           .arg(available);
    }
    // Put back before the check, because a failing QVERIFY2 returns at once and would leave the
    // font changed for the tests that follow.
    QApplication::setFont(saved);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
}

void TestMainWindow::controlsDoNotOverlap()
{
    // Siblings must not cover each other.
    QStringList overlaps;
    // geometry() is relative to the parent, so only children of one parent can be compared
    // directly. Hidden children and separate windows take up no room there and are left out.
    for (QWidget* parent : m_window->findChildren<QWidget*>()) {
        QList<QWidget*> siblings;
        for (QObject* object : parent->children())
            if (auto* widget = qobject_cast<QWidget*>(object);
                widget && widget->isVisible() && !widget->isWindow())
                siblings << widget;
        // Starting j after i takes each pair once: three siblings give 0/1, 0/2 and 1/2.
        for (int i = 0; i < siblings.size(); ++i)
            for (int j = i + 1; j < siblings.size(); ++j) {
                const QStringList pair{siblings[i]->objectName(), siblings[j]->objectName()};
                if (siblings[i]->geometry().intersects(siblings[j]->geometry()))
                    overlaps << pair.join(u'/');
            }
    }
    QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QStringLiteral(", "))));
}

void TestMainWindow::tabFollowsReadingOrder()
{
    // The controls Tab visits, as QWidget::focusNextPrevChild picks them from the focus chain;
    // a field's inner editor stands for the field.
    const auto named = [this](QWidget* widget) {
        // Climbs from an unnamed widget, or one with Qt's own "qt_" name, to the first parent that
        // carries a name from the form. It stops at the window, or with an empty result when there
        // is no parent left.
        while (widget && widget != m_window.get() &&
               (widget->objectName().isEmpty() || widget->objectName().startsWith(u"qt_")))
            widget = widget->parentWidget();
        return widget ? widget->objectName() : QString();
    };
    QWidget* const first = child<QWidget>(w(), "Datum_DateTimePicker");
    QStringList order;
    // Where a field passes its focus on to another widget, the walk starts at that one, since the
    // loop below leaves out widgets that have a proxy.
    QWidget* widget = first->focusProxy() ? first->focusProxy() : first;
    const QWidget* const start = widget;
    do {
        // The conditions a widget must meet for Tab to stop on it; labels, group boxes and hidden
        // parts of a field also lie in the chain but are passed over.
        if (widget->window() == m_window.get() && (widget->focusPolicy() & Qt::TabFocus) &&
            widget->isVisible() && widget->isEnabled() && !widget->focusProxy()) {
            const QString name = named(widget);
            // A field and its inner editor follow each other under the same name and count as one
            // stop.
            if (order.isEmpty() || order.back() != name)
                order << name;
        }
        // The chain is a ring, so the walk ends back at its start. The bound of 100 names, well
        // above the 31 expected, stops it if it should not come back there.
        widget = widget->nextInFocusChain();
    } while (widget != start && order.size() < 100);

    // Date and time with their buttons, the port selector, the parameter groups column by
    // column from the top (global parameters, sensors, K-index; output, alarm), the buttons.
    QStringList expected{"Datum_DateTimePicker",
                         "Uhrzeit_DateTimePicker",
                         "Date_Button",
                         "Time_Button",
                         "Utc_Button",
                         "ComComboBox",
                         "display_light_CheckBox",
                         "digin_CheckBox",
                         "print_date_time_CheckBox",
                         "KorrekturX_Edit",
                         "KorrekturY_Edit",
                         "KorrekturZ_Edit",
                         "OffsetX_Edit",
                         "OffsetY_Edit",
                         "OffsetZ_Edit"};
    // Adds K0_Edit to K8_Edit, nine fields, between the sensors and the output group.
    for (int k = 0; k <= 8; ++k)
        expected << QStringLiteral("K%1_Edit").arg(k);
    expected << QStringList{"data_interval_Edit", "rs232_mode_ComboBox", "Alarm_Edit",
                            "Default_Button",     "Empfangen_Button",    "Senden_Button",
                            "Quit_Button"};
    QCOMPARE(order, expected);

    // And a real Tab from the last button wraps round to the date.
    QWidget* quit = child<QWidget>(w(), "Quit_Button");
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    quit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(quit, Qt::Key_Tab);
    // The focus may sit on an inner part of the date field, so it is named the same way as the
    // stops above.
    QCOMPARE(named(QApplication::focusWidget()), QStringLiteral("Datum_DateTimePicker"));
}

void TestMainWindow::exitButtonClosesTheWindow()
{
    // With this Qt setting on, closing the last window ends the program, so the button has to do
    // no more than close it.
    QVERIFY(QApplication::quitOnLastWindowClosed());
    child<QPushButton>(w(), "Quit_Button")->click();
    QVERIFY(!m_window->isVisible());
}

void TestMainWindow::iconWithoutAnInstalledTheme()
{
    // Run from the build tree no icon theme has the program's icon: the copy compiled in
    // stands in, and it is drawn, not an empty picture.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    // The search paths and theme name are global to the process. They are saved here and put back
    // right after the icon is made, before the first check can return early.
    const QString theme = QIcon::themeName();
    // An empty directory, removed again by its destructor. Searching only there makes sure that an
    // icon installed on the test machine cannot be picked up.
    QTemporaryDir noThemes;
    QIcon::setThemeSearchPaths({noThemes.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QIcon icon = DesktopIdentity::icon();
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(theme);
    QVERIFY(!icon.isNull());
    const QImage picture = icon.pixmap(48).toImage();
    QCOMPARE(picture.size(), QSize(48, 48));
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            opaque += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
    // More than a quarter of the picture, 576 of 2304 pixels, must have some colour. An icon that
    // failed to draw would still have the right size but be transparent.
    QVERIFY2(opaque > 48 * 48 / 4, qPrintable(QString::number(opaque)));
}

void TestMainWindow::keysTriggerTheirActions_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("target"); // an action (triggered) or a button (clicked)
    QTest::addColumn<QString>("focus");  // the control that has the focus
    // Most rows start from a text field, which handles many keys itself, so the shortcuts are
    // shown to work while the user is editing.
    const QString offset = QStringLiteral("OffsetX_Edit");
    QTest::newRow("load") << QKeySequence(QKeySequence::Open) << "Parametersatzladen" << offset;
    QTest::newRow("save") << QKeySequence(QKeySequence::Save) << "Menu_Speichern" << offset;
    QTest::newRow("quit") << QKeySequence(Qt::CTRL | Qt::Key_Q) << "Menu_Beenden" << offset;
    QTest::newRow("receive") << QKeySequence(Qt::CTRL | Qt::Key_R) << "Menu_Empfangen" << offset;
    // Return and the keypad's Enter are separate keys to Qt, so the action needs both.
    QTest::newRow("send") << QKeySequence(Qt::CTRL | Qt::Key_Return) << "Menu_Senden" << offset;
    QTest::newRow("send, keypad") << QKeySequence(Qt::CTRL | Qt::Key_Enter) << "Menu_Senden"
                                  << offset;
    QTest::newRow("UTC clock") << QKeySequence(Qt::CTRL | Qt::Key_T) << "Menu_UtcClock" << offset;
    // The letters are those marked with "&" in the captions. Alt+T sets the time while Ctrl+T sets
    // the UTC clock, so the two must not be mixed up.
    const QList<std::pair<const char*, Qt::Key>> buttons{
        {"Date_Button", Qt::Key_D},      {"Time_Button", Qt::Key_T},
        {"Utc_Button", Qt::Key_U},       {"Default_Button", Qt::Key_V},
        {"Empfangen_Button", Qt::Key_R}, {"Senden_Button", Qt::Key_S},
        {"Quit_Button", Qt::Key_X},
    };
    for (const auto& [button, key] : buttons)
        QTest::newRow(button) << QKeySequence(Qt::ALT | key) << QString::fromLatin1(button)
                              << offset;
    // In a spin field too, whose keys are its own otherwise.
    QTest::newRow("receive from a spin field")
        << QKeySequence(Qt::CTRL | Qt::Key_R) << "Menu_Empfangen"
        << "Alarm_Edit";
}

void TestMainWindow::keysTriggerTheirActions()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, target);
    QFETCH(QString, focus);
    // Open and Save are standard keys taken from the platform, which may define none; the row then
    // fails here with a clear reason and not later by a missing signal.
    QVERIFY2(!keys.isEmpty(), "the desktop has a key for it");
    // Shortcuts act only in the active window, so without this wait the key press could go
    // nowhere.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QWidget* field = child<QWidget>(w(), qPrintable(focus));
    field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(field->hasFocus());

    QObject* object = m_window->findChild<QObject*>(target);
    QVERIFY(object);
    auto* action = qobject_cast<QAction*>(object);
    // The target may be an action or a button, known only at run time, so the signal is chosen by
    // name: triggered for the one, clicked for the other.
    QSignalSpy spy(object, action ? SIGNAL(triggered(bool)) : SIGNAL(clicked(bool)));
    QTest::keySequence(QApplication::focusWidget(), keys);
    // A button's Alt letter presses it as a click would, after a short flash.
    QTRY_COMPARE(spy.count(), 1);
}

void TestMainWindow::refusedKeysAreTold_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text"); // what the field holds afterwards
    QTest::addColumn<QString>("told"); // what the status bar says
    // The digit over the limit is dropped, not the ones before it: 1234 leaves 123. The message is
    // built from the field's own label, which is why it begins with "K0 <=".
    QTest::newRow("K0's fourth digit") << "K0_Edit"
                                       << "1234"
                                       << "123"
                                       << "K0 <= takes at most 3 digits.";
    QTest::newRow("K8's fifth digit") << "K8_Edit"
                                      << "12345"
                                      << "1234"
                                      << "K8 <= takes at most 4 digits.";
    // The key pressed here is the digit 7. The field keeps the 10 it opened with, as typing does
    // not change it at all.
    QTest::newRow("a letter in a spin field")
        << "data_interval_Edit"
        << "7"
        << "10"
        << "Output interval [s] is changed with its arrows or the Up and Down keys, not by "
           "typing.";
}

void TestMainWindow::refusedKeysAreTold()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, told);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QWidget* widget = child<QWidget>(w(), qPrintable(field));
    widget->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(widget->hasFocus());
    // Null for the spin field. Only a line edit is emptied, so that its limit counts from the
    // first typed digit; the spin field must keep its starting value to show that the key had no
    // effect.
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (edit)
        edit->clear();
    auto* bar = child<QStatusBar>(w(), "StatusBar1");
    // Removes any hint already showing, so that the text found afterwards comes from the refused
    // key.
    bar->clearMessage();
    QTest::keyClicks(QApplication::focusWidget(), keys);
    QCOMPARE(edit ? edit->text() : qobject_cast<SpinEdit*>(widget)->text(), text);
    QCOMPARE(bar->currentMessage(), told);
}

// Supplies a main() that creates the QApplication and runs the class above. The moc include after
// it is needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
