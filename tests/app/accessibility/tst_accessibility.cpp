// The window as assistive technology sees it, read in-process through QAccessible: names,
// descriptions, values and roles, the hint of the focused control, menu mnemonics and the
// year of the date picker.
#include "About.h"
#include "ComComboBox.h"
#include "Gauge.h"
#include "RecordingDialogs.h"
#include "SpinEdit.h"
#include "TestWindow.h"
#include "WidgetLookup.h"
#include "mainfrm.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace {

// Ends the whole run through qFatal when a control has no interface, so callers use the result
// without a null check. Qt keeps the interface in its own cache, so callers must not delete it.
QAccessibleInterface* accessible(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
}

QString nameOf(QObject* object)
{
    return accessible(object)->text(QAccessible::Name);
}

// The controls Tab reaches; an inner editor stands for its field.
QList<QWidget*> focusableControls(QWidget& window)
{
    // The search goes through all levels below the window, so controls inside nested group boxes
    // are found too.
    QList<QWidget*> controls;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // The TabFocus bit is also part of StrongFocus and WheelFocus, so fields with those
        // policies pass. isVisible() is false for everything in a window not yet shown, so a form
        // must be on screen before it is passed here. Names starting with "qt_" belong to the
        // parts Qt builds into its own widgets.
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible() ||
            widget->focusProxy() || widget->objectName().startsWith(u"qt_"))
            continue;
        controls << widget;
    }
    return controls;
}

} // namespace

// Each test function, and each data row, gets a fresh main window and About dialog from init(), so
// texts, focus and gauge positions set by one do not reach the next.
class TestAccessibility : public QObject
{
    Q_OBJECT

private:
    TestWindow m_window;
    // Declared after m_window, so it is also destroyed before the window it was made with.
    std::unique_ptr<TAboutDlg> m_about;

    // Kept apart from init() because dateShowsFourDigitYear() builds the window a second time
    // under another locale. The window has to be open first, as the dialog's constructor takes its
    // pointer.
    void makeWindow()
    {
        m_window.open();
        m_about = std::make_unique<TAboutDlg>(m_window.get());
    }

    QWidget& w() { return *m_window; }

private slots:
    void init() { makeWindow(); }
    void cleanup()
    {
        // The reverse of makeWindow(): the dialog goes while its window still exists.
        m_about.reset();
        m_window.close();
    }

    void everyFocusableControlHasAUniqueName();
    void controlsNamedByWhatTheyAre_data();
    void controlsNamedByWhatTheyAre();
    void hintsAreDescriptions();
    void statusBarShowsHintOfFocusedControl();
    void gaugeIsAProgressBar();
    void spinFieldReportsTheValueItShows_data();
    void spinFieldReportsTheValueItShows();
    void menusHaveMnemonics();
    void dateShowsFourDigitYear_data();
    void dateShowsFourDigitYear();
};

void TestAccessibility::everyFocusableControlHasAUniqueName()
{
    // The casts give both list elements one type; a braced list of two different pointer types
    // would not compile in this loop.
    for (QWidget* form :
         {static_cast<QWidget*>(m_window.get()), static_cast<QWidget*>(m_about.get())}) {
        // The dialog is shown only for its own turn, since focusableControls() leaves out what is
        // not visible.
        if (form == m_about.get()) {
            m_about->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_about.get()));
        }
        const QList<QWidget*> controls = focusableControls(*form);
        // The lower bounds keep the loop below from passing on an empty or nearly empty list: at
        // least 30 controls in the main window and one in the dialog.
        QVERIFY(controls.size() >= (form == m_about.get() ? 1 : 30));
        // A new map for each form: names must be unique within one window, while the two windows
        // may share a name.
        QHash<QString, QString> owner; // name -> control
        for (QWidget* control : controls) {
            const QString name = nameOf(control);
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(control->objectName()));
            // The check before it trims first, so a name of blanks alone counts as missing. This
            // one catches a real name with blanks around it, which a caption padded for looks
            // could pass on.
            QVERIFY2(name == name.trimmed(),
                     qPrintable(control->objectName() + QStringLiteral(": ") + name));
            QVERIFY2(!owner.contains(name),
                     qPrintable(QStringLiteral("%1 and %2 are both \"%3\"")
                                    .arg(owner.value(name), control->objectName(), name)));
            owner.insert(name, control->objectName());
        }
    }
}

void TestAccessibility::controlsNamedByWhatTheyAre_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    const char* const axes[] = {"X", "Y", "Z"};
    for (const char* axis : axes) {
        // For axis "X" this row looks up KorrekturX_Edit and expects "X-sensor correction [%]".
        // The percent sign in brackets has no digit after it, so arg() leaves it as it is.
        QTest::addRow("correction %s", axis)
            << QStringLiteral("Korrektur%1_Edit").arg(QLatin1String(axis))
            << QStringLiteral("%1-sensor correction [%]").arg(QLatin1String(axis));
        QTest::addRow("offset %s", axis)
            << QStringLiteral("Offset%1_Edit").arg(QLatin1String(axis))
            << QStringLiteral("%1-sensor offset [nT]").arg(QLatin1String(axis));
    }
    QTest::newRow("date") << "Datum_DateTimePicker"
                          << "Date";
    QTest::newRow("time") << "Uhrzeit_DateTimePicker"
                          << "Time";
    QTest::newRow("port selector") << "ComComboBox"
                                   << "COM port";
    QTest::newRow("output format") << "rs232_mode_ComboBox"
                                   << "RS232 Mode:";
    QTest::newRow("output interval") << "data_interval_Edit"
                                     << "Output interval [s]:";
    QTest::newRow("alarm") << "Alarm_Edit"
                           << "Alarm at K:";
    QTest::newRow("K limit") << "K4_Edit"
                             << "K4 <=";
    QTest::newRow("gauge") << "COM_ProgressBar"
                           << "Transfer progress";
    // The expected names of the buttons carry neither the caption's padding nor its mnemonic mark,
    // as a name is compared in full.
    QTest::newRow("padded button") << "Quit_Button"
                                   << "Exit program";
    QTest::newRow("button, blank after") << "Date_Button"
                                         << "Set date";
    QTest::newRow("button") << "Senden_Button"
                            << "Send parameters";
    QTest::newRow("outer group") << "GroupBox3"
                                 << "NUV-parameters";
    QTest::newRow("inner group") << "GroupBox5"
                                 << "Global parameters";
    QTest::newRow("inner group 2") << "GroupBox4"
                                   << "Sensors";
    QTest::newRow("inner group 3") << "GroupBox8"
                                   << "Alarm";
    QTest::newRow("port group") << "GroupBox2"
                                << "COM - Port selection";
}

void TestAccessibility::controlsNamedByWhatTheyAre()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    // Looked up as a plain QObject so that one test serves edits, combo boxes, buttons and groups
    // alike. The check after it stops the row before accessible() is handed a null pointer.
    QObject* object = m_window->findChild<QObject*>(control);
    QVERIFY(object);
    QCOMPARE(nameOf(object), name);
}

void TestAccessibility::hintsAreDescriptions()
{
    // Counts the widgets that have a hint, because the loop skips those without one and would pass
    // if no widget had any.
    int described = 0;
    for (QWidget* widget : m_window->findChildren<QWidget*>()) {
        if (widget->statusTip().isEmpty())
            continue;
        QCOMPARE(accessible(widget)->text(QAccessible::Description), widget->statusTip());
        ++described;
    }
    QVERIFY(described >= 29);
    // The loop compares each description with the widget's own tip, so a wrong tip would still
    // match. This pins one of them to its actual words.
    QCOMPARE(accessible(m_window->comComboBox())->text(QAccessible::Description),
             QStringLiteral("Select COM-port where NUV is connected..."));
}

void TestAccessibility::statusBarShowsHintOfFocusedControl()
{
    auto* bar = child<QStatusBar>(w(), "StatusBar1");
    // Focus events reach a control only in the active window, so the test waits for activation
    // before it moves the focus.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    child<QLineEdit>(w(), "OffsetY_Edit")->setFocus(Qt::TabFocusReason);
    // Polls instead of comparing once, so the message may also arrive with a later event.
    QTRY_COMPARE(bar->currentMessage(), QStringLiteral("Set offset of Y-sensor."));

    // Tab from the alarm reaches the default button; a spin field's inner editor gives its
    // field's hint.
    child<SpinEdit>(w(), "Alarm_Edit")->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(bar->currentMessage().startsWith(QLatin1String("Alarm will be triggerd")));
    // The key goes to whichever widget really holds the focus, which can be the spin field's inner
    // editor and not the field itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(bar->currentMessage(),
                 QStringLiteral("Generate parameter set with default values"));

    // A control without a hint leaves no other control's hint standing.
    child<QPushButton>(w(), "Quit_Button")->setFocus(Qt::TabFocusReason);
    // The default button's hint was showing just before, so an empty message proves that it was
    // cleared.
    QTRY_COMPARE(bar->currentMessage(), QString());
}

void TestAccessibility::gaugeIsAProgressBar()
{
    QAccessibleInterface* gauge = accessible(child<Gauge>(w(), "COM_ProgressBar"));
    QCOMPARE(gauge->role(), QAccessible::ProgressBar);
    QAccessibleValueInterface* value = gauge->valueInterface();
    // valueInterface() returns null for a control that offers no value, and the lines below
    // dereference it.
    QVERIFY(value);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 100);
    QCOMPARE(value->currentValue().toInt(), 0);

    m_window->setGauge(42);
    QCOMPARE(value->currentValue().toInt(), 42);
    QCOMPARE(gauge->text(QAccessible::Value), QStringLiteral("42%"));
    // A position above the maximum is held at the end of the scale: 250 reads as 100.
    m_window->setGauge(250);
    QCOMPARE(value->currentValue().toInt(), 100);
    // Only a transfer moves it.
    value->setCurrentValue(7);
    // The gauge stands at 100 from the step before, so an accepted 7 would show here.
    QCOMPARE(m_window->gauge(), 100);
}

void TestAccessibility::spinFieldReportsTheValueItShows_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::newRow("interval") << "data_interval_Edit"
                              << "10";
    QTest::newRow("correction") << "KorrekturZ_Edit"
                                << "100";
    QTest::newRow("alarm") << "Alarm_Edit"
                           << "4";
    // The field may hold a number beyond its own maximum. Assistive technology must then hear what
    // is displayed, not a value pulled back to the limit.
    QTest::newRow("above its limit, as a read may show") << "Alarm_Edit"
                                                         << "12";
}

void TestAccessibility::spinFieldReportsTheValueItShows()
{
    QFETCH(QString, field);
    QFETCH(QString, shown);
    auto* spin = child<SpinEdit>(w(), qPrintable(field));
    spin->setText(shown);
    QAccessibleInterface* iface = accessible(spin);
    QVERIFY(iface->valueInterface());
    // Compared as text with what the field displays after setText(), so the reported value and the
    // visible one cannot drift apart.
    QCOMPARE(iface->valueInterface()->currentValue().toString(), spin->text());
    QCOMPARE(iface->text(QAccessible::Value), spin->text());

    // Set through assistive technology, within the limits.
    iface->valueInterface()->setCurrentValue(spin->minimum());
    // The minimum is taken from the field itself, so the check holds for each row whatever its
    // range.
    QCOMPARE(spin->text(), QString::number(spin->minimum()));
    QCOMPARE(iface->valueInterface()->currentValue().toInt(), spin->minimum());
}

void TestAccessibility::menusHaveMnemonics()
{
    QStringList mnemonics;
    for (const QAction* top : m_window->menuBar()->actions()) {
        mnemonics << QKeySequence::mnemonic(top->text()).toString();
        QStringList entries;
        for (const QAction* entry : top->menu()->actions()) {
            if (entry->isSeparator())
                continue;
            const QKeySequence key = QKeySequence::mnemonic(entry->text());
            QVERIFY2(!key.isEmpty(), qPrintable(entry->text()));
            QVERIFY2(!entries.contains(key.toString()), qPrintable(entry->text()));
            entries << key.toString();
        }
    }
    QCOMPARE(mnemonics, (QStringList{"Alt+F", "Alt+N", "Alt+H"}));

    // Every button's Alt letter is its own, and a screen reader hears the caption's words.
    for (const QPushButton* button : m_window->findChildren<QPushButton*>()) {
        if (button->window() != m_window.get())
            continue;
        const QString key = QKeySequence::mnemonic(button->text()).toString();
        QVERIFY2(!key.isEmpty(), qPrintable(button->objectName()));
        QVERIFY2(!mnemonics.contains(key), qPrintable(button->objectName() + ": " + key));
        mnemonics << key;
        const QString name = accessible(const_cast<QPushButton*>(button))->text(QAccessible::Name);
        QCOMPARE(name, button->text().remove(u'&').trimmed());
    }
    QCOMPARE(mnemonics.size(), 3 + 8);

    // Alt+F opens the file menu.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QMenu* file = m_window->menuBar()->actions().at(0)->menu();
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(file->isVisible());
    file->close();
}

void TestAccessibility::dateShowsFourDigitYear_data()
{
    QTest::addColumn<QString>("locale");
    for (const char* locale : {"de_DE", "en_US", "en_GB", "fr_FR", "nl_NL", "ja_JP", "C"})
        QTest::newRow(locale) << QString::fromLatin1(locale);
}

void TestAccessibility::dateShowsFourDigitYear()
{
    QFETCH(QString, locale);
    // The window from init() was built under the run's own locale. It is replaced so that the
    // picker is constructed while the row's locale is the default; the framework's own cleanup()
    // later closes the second window.
    cleanup();
    // A default-constructed QLocale is a copy of the current default, taken here before it
    // changes.
    const QLocale saved;
    QLocale::setDefault(QLocale(locale));
    makeWindow();
    // Put back before the checks, as a failing check returns at once and would leave the row's
    // locale to the tests after it.
    QLocale::setDefault(saved);

    auto* date = child<QDateEdit>(w(), "Datum_DateTimePicker");
    // A two-digit year would show as 26, which does not contain the "2026" looked for below.
    date->setDate(QDate(2026, 12, 5));
    const QString shown = date->text();
    QVERIFY2(shown.contains(QLatin1String("2026")), qPrintable(shown));
    // Exactly four, so a format that names the year twice fails as well.
    QCOMPARE(date->displayFormat().count(u'y'), 4);
    // Still the locale's order of day, month and year.
    QCOMPARE(date->displayFormat().indexOf(u'd') < date->displayFormat().indexOf(u'y'),
             QLocale(locale).dateFormat(QLocale::ShortFormat).indexOf(u'd') <
                 QLocale(locale).dateFormat(QLocale::ShortFormat).indexOf(u'y'));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
