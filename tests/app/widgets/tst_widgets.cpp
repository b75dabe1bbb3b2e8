#include "ButtonPictures.h"
#include "Gauge.h"
#include "HelpFile.h"
#include "LabeledEdit.h"
#include "Resource.h"
#include "SpinEdit.h"
#include "WaitCursor.h"
#include "WindowStyle.h"
#include "mainfrm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <memory>
#include <stdexcept>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int count = 0;
    // Installed as an event filter, it sees each event before the widget does.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // False lets the event travel on, so the widget still paints; true would swallow the very
        // paint being counted.
        return false;
    }
};

// Counts the events of one type a widget receives.
class EventCounter : public QObject
{
public:
    // The type is fixed at construction, so one counter watches one kind of event on whatever it
    // is installed on.
    explicit EventCounter(QEvent::Type type) : m_type(type) {}
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

// One wheel notch over the middle of a widget, delivered as the window system does: to the
// innermost widget under the mouse, on to its parents while nobody takes it.
void wheelNotch(QWidget* widget, int notches)
{
    QWidget* window = widget->window();
    // childAt() expects window coordinates, so the widget's centre is mapped there first. What it
    // finds can be an inner child, such as the line edit inside a spin box, rather than the widget
    // itself.
    const QPoint inWindow = widget->mapTo(window, widget->rect().center());
    QWidget* under = window->childAt(inWindow);
    // A failing QVERIFY returns from this helper only; the test is marked as failed, but its
    // caller carries on.
    QVERIFY(under);
    const QPointF local = under->mapFrom(window, inWindow);
    // Angles count in eighths of a degree, and a usual notch is 15 degrees, hence 120. One notch
    // up is +120 and one down is -120.
    QWheelEvent wheel(local, window->mapToGlobal(inWindow), {}, QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // As QTest does for keys: sendEvent() would mark the event synthetic, and Qt passes only
    // events from the window system on to the parents.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(under, &wheel);
}

// A shown, active window holding a widget and a second focus target.
struct Host
{
    // Declared before the line edit because members are built in this order and the edit needs its
    // parent to exist. Destruction runs backwards: the edit leaves the window first, then the
    // window deletes the children it still has.
    QWidget window;
    QLineEdit other{&window};
    // The window becomes the widget's parent and deletes it, so the widget must come from new.
    // Activation is only requested here; callers wait with qWaitForWindowActive() before they rely
    // on focus.
    explicit Host(QWidget* widget)
    {
        auto* layout = new QVBoxLayout(&window);
        widget->setParent(&window);
        layout->addWidget(widget);
        layout->addWidget(&other);
        window.show();
        window.activateWindow();
    }
};

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void buttonPicturesAreTheStylesOwn_data();
    void buttonPicturesAreTheStylesOwn();
    void windowStyleDrawsAsItsBase();
    void gaugeText_data();
    void gaugeText();
    void gaugePaintsOnlyWhenTheValueChanges();
    void gaugeFromATransferPaintsAtOnceWhatChanged();
    void gaugeFillsBlueOnWhite();

    void spinStep_data();
    void spinStep();
    void spinArrowsStep();
    void spinRefusesTyping();
    void spinCorrectedWhenFocusLeaves_data();
    void spinCorrectedWhenFocusLeaves();
    void spinKeptWhileFocusIsLentOut_data();
    void spinKeptWhileFocusIsLentOut();
    void spinWheelStepsOnlyWithFocus();

    void typingLimit_data();
    void typingLimit();
    void labelSitsLeftOfEdit();

    void waitCursorCoversTheHandler();

    void helpAnchors_data();
    void helpAnchors();
    void helpDocumentHasEveryKeyword();
    void helpLookedForBesideAndBelowTheProgram();
};

void TestWidgets::buttonPicturesAreTheStylesOwn_data()
{
    // The enum travels as int and is cast back in the test. Values streamed into a row must have
    // exactly the column's type, hence the casts.
    QTest::addColumn<int>("pixmap");
    QTest::newRow("arrow right") << int(QStyle::SP_ArrowRight);
    QTest::newRow("arrow down") << int(QStyle::SP_ArrowDown);
    QTest::newRow("arrow up") << int(QStyle::SP_ArrowUp);
    QTest::newRow("reload") << int(QStyle::SP_BrowserReload);
    QTest::newRow("close") << int(QStyle::SP_DialogCloseButton);
    // This row takes part in the pixel comparison but is exempt from the check for a single
    // available size at the end of the test.
    QTest::newRow("not read directly") << int(QStyle::SP_MessageBoxCritical);
}

void TestWidgets::buttonPicturesAreTheStylesOwn()
{
    // Read past the style, the pictures are still the style's, pixel for pixel, in the size a
    // button draws them (also with every size doubled, tst_widgets_scale2), in every mode.
    QFETCH(int, pixmap);
    const auto standard = QStyle::StandardPixmap(pixmap);
    QWidget widget;
    const QIcon picture = ButtonPictures::standard(standard, widget);
    const QIcon styles = widget.style()->standardIcon(standard, nullptr, &widget);
    QVERIFY(!picture.isNull());
    const int size = widget.style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, &widget);
    // Renders at the widget's device pixel ratio: a size of 16 at ratio 2 gives 32 pixels a side.
    // Both images get the same format, because images stored in different formats do not compare
    // equal even when they look alike.
    const auto image = [&](const QIcon& icon, QIcon::Mode mode) {
        return icon.pixmap(QSize(size, size), widget.devicePixelRatioF(), mode)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    };
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
        const QImage mine = image(picture, mode);
        const QImage theirs = image(styles, mode);
        // Checked ahead of the pixels so that a wrong size is reported with its numbers instead of
        // as a bare mismatch.
        QCOMPARE(mine.size(), theirs.size());
        QVERIFY(mine == theirs);
    }
    // Read directly on this platform (it has no icon theme), in the one size a button draws
    // from at one device pixel a pixel.
    if (standard != QStyle::SP_MessageBoxCritical && widget.devicePixelRatioF() <= 1.0)
        QCOMPARE(picture.availableSizes().size(), 1);
}

void TestWidgets::windowStyleDrawsAsItsBase()
{
    // The pictures it reads its own way are the base style's, pixel for pixel: the menu bar's
    // arrows (both directions, both orientations) and the group box frame, with and without
    // a title.
    QStyle* fusion = QStyleFactory::create(QStringLiteral("fusion"));
    // create() returns null for a style name it does not know.
    QVERIFY(fusion);
    auto* window = new WindowStyle;
    window->setBaseStyle(fusion);
    // Deletes the style on every way out, including the early return of a failed check. The typed
    // pointer stays in use for the calls that need a WindowStyle.
    const std::unique_ptr<QStyle> owner(window);
    QCOMPARE(WindowStyle::base(*window).name(), QStringLiteral("fusion"));
    const auto argb = [](const QPixmap& pixmap) {
        return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // Two arrows, two directions and three sizes make twelve comparisons.
    for (const QStyle::StandardPixmap arrow :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QStyleOption option;
            option.direction = direction;
            const QIcon mine = window->standardIcon(arrow, &option, nullptr);
            const QIcon theirs = fusion->standardIcon(arrow, &option, nullptr);
            // Without this, two empty icons would match each other and the comparison would prove
            // nothing.
            QVERIFY(!mine.isNull());
            for (const int size : {8, 16, 32})
                QVERIFY2(argb(mine.pixmap(size)) == argb(theirs.pixmap(size)),
                         qPrintable(QString::number(size)));
        }

    // Where QPixmap caches a picture it read from a file.
    const QString frame =
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    // Emptied first, so that the lookup below can succeed only through the load on the next line.
    // It then proves that pixmapCacheKey() builds the same key that QPixmap uses for this file.
    QPixmapCache::clear();
    const QPixmap qts(frame);
    QVERIFY(!qts.isNull());
    QPixmap cached;
    QVERIFY(QPixmapCache::find(WindowStyle::pixmapCacheKey(frame), &cached));

    for (const QString& title : {QStringLiteral("Sensor"), QString()}) {
        const auto grab = [&](QStyle* style) {
            // Each style has to start from an empty cache; otherwise the second would draw with
            // the picture the first one left there.
            QPixmapCache::clear();
            QGroupBox box(title);
            // A widget does not take ownership of a style set this way, so the same style serves
            // both titles.
            box.setStyle(style);
            box.resize(160, 90);
            return argb(box.grab());
        };
        // The order matters: the base style draws first, so that after the second grab the cache
        // holds what the window style put there. Swapped, the lookup below would examine the base
        // style's picture.
        const QImage theirs = grab(fusion);
        const QImage mine = grab(window);
        QVERIFY(mine == theirs);
        // Drawn from the picture read as PNG only, which the cache then holds.
        QVERIFY(QPixmapCache::find(WindowStyle::pixmapCacheKey(frame), &cached));
        QVERIFY(argb(cached) == argb(qts));
    }
}

void TestWidgets::gaugeText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("progress");
    // Values outside 0 to 100 are clamped, and text and number must agree: -7 gives "0%" and 0,
    // 150 gives "100%" and 100.
    QTest::newRow("0") << 0 << "0%" << 0;
    QTest::newRow("25") << 25 << "25%" << 25;
    QTest::newRow("50") << 50 << "50%" << 50;
    QTest::newRow("100") << 100 << "100%" << 100;
    QTest::newRow("below range") << -7 << "0%" << 0;
    QTest::newRow("above range") << 150 << "100%" << 100;
}

void TestWidgets::gaugeText()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(int, progress);
    Gauge gauge;
    // Starting from 60 keeps a row from passing on the gauge's initial state: the row for 0 must
    // really bring it back from 60.
    gauge.setProgress(60);
    gauge.setProgress(value);
    QCOMPARE(gauge.percentText(), text);
    QCOMPARE(gauge.progress(), progress);
}

void TestWidgets::gaugePaintsOnlyWhenTheValueChanges()
{
    Gauge gauge;
    gauge.resize(121, 25);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    // Attached after the window is exposed, so that the paint of first showing is left out of the
    // count.
    PaintCounter counter;
    gauge.installEventFilter(&counter);

    // Transfers run beside the event loop, so a change is painted with the next frame.
    gauge.setProgress(30);
    QTRY_COMPARE(counter.count, 1);
    gauge.setProgress(30); // no change, no paint
    // An unwanted paint would come only through the event loop, so the loop gets 50 ms to deliver
    // one before the count is read.
    QTest::qWait(50);
    QCOMPARE(counter.count, 1);
    // From 30, the -1 is a real change to 0 and the following 0 is none. No events run between the
    // two calls, so the count goes from 1 to 2.
    gauge.setProgress(-1);
    gauge.setProgress(0); // clamped to the same 0: one paint at most
    QTRY_COMPARE(counter.count, 2);
}

void TestWidgets::gaugeFromATransferPaintsAtOnceWhatChanged()
{
    Gauge gauge;
    gauge.resize(121, 25);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    QCoreApplication::processEvents();
    PaintCounter counter;
    gauge.installEventFilter(&counter);

    // Painted inside the call, without a pass of the event loop; the same value again: none.
    gauge.setProgressNow(1);
    QCOMPARE(counter.count, 1);
    gauge.setProgressNow(1);
    QCOMPARE(counter.count, 1);

    // Only the changed part is painted each time; what the screen has in the end is the
    // whole gauge at its value, as a fresh paint draws it.
    for (int value = 2; value <= 100; value += 3)
        gauge.setProgressNow(value);
    gauge.setProgressNow(20); // back down, as a new transfer starts lower
    gauge.setProgressNow(21); // a step far from the text, which changes all the same
    QCOMPARE(counter.count, 1 + 33 + 2);
    const QImage shown =
        gauge.screen()->grabWindow(gauge.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), fresh.size());
    QVERIFY(shown == fresh);
}

void TestWidgets::gaugeFillsBlueOnWhite()
{
    Gauge gauge;
    gauge.resize(102, 25);
    gauge.setProgress(50);
    // grab() renders the gauge without showing it. At half of a width of 102 the fill ends near x
    // = 51, which puts x = 5 well inside the filled part and x = 95 well inside the empty one.
    const QImage image = gauge.grab().toImage();
    QCOMPARE(QColor(image.pixel(5, 3)), QColor(Qt::blue));
    QCOMPARE(QColor(image.pixel(95, 3)), QColor(Qt::white));
}

void TestWidgets::spinStep_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result");
    // Held as int to match the type of the "key" column; a bare Qt::Key would not.
    const int up = Qt::Key_Up;
    const int down = Qt::Key_Down;
    QTest::newRow("up") << "5" << 9 << up << "6";
    QTest::newRow("down") << "5" << 9 << down << "4";
    QTest::newRow("up at maximum") << "9" << 9 << up << "9";
    QTest::newRow("down at minimum") << "1" << 9 << down << "1";
    // The minimum is 1 in all rows. Text that is no number steps as if it stood at the minimum: up
    // gives 1 + 1 = 2, and down stays at 1. An empty field behaves the same way.
    QTest::newRow("up from text") << "abc" << 9 << up << "2";
    QTest::newRow("down from text") << "abc" << 9 << down << "1";
    QTest::newRow("up from empty") << "" << 120 << up << "2";
    // A number outside the limits is stepped first and then clamped: 0 up is 1, 0 down is -1 and
    // becomes 1, 300 down is 299 and becomes 255.
    QTest::newRow("up from below") << "0" << 255 << up << "1";
    QTest::newRow("down from below") << "0" << 255 << down << "1";
    QTest::newRow("down from above") << "300" << 255 << down << "255";
    QTest::newRow("up from above") << "300" << 255 << up << "255";
    // A plain QSpinBox moves ten steps for Page Up and Page Down, so 5 would become 15 here; this
    // field must move one.
    QTest::newRow("page up is one step") << "5" << 120 << int(Qt::Key_PageUp) << "6";
    QTest::newRow("page down is one step") << "5" << 120 << int(Qt::Key_PageDown) << "4";
}

void TestWidgets::spinStep()
{
    QFETCH(QString, text);
    QFETCH(int, maximum);
    QFETCH(int, key);
    QFETCH(QString, result);
    SpinEdit spin;
    // The limits are in place before the text is set, so the comparison below shows that setText()
    // itself does not clamp.
    spin.setMinimum(1);
    spin.setMaximum(maximum);
    spin.setText(text);
    QCOMPARE(spin.text(), text); // shown as set, even outside the limits
    QTest::keyClick(&spin, Qt::Key(key));
    QCOMPARE(spin.text(), result);
}

void TestWidgets::spinArrowsStep()
{
    SpinEdit spin;
    spin.setMinimum(1);
    spin.setMaximum(9);
    spin.resize(41, 22);
    spin.setText(QStringLiteral("4"));
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    // The style works out the arrow rectangles from this option alone, so it has to describe the
    // field as it is drawn: its size, its frame, and both arrows present and enabled.
    QStyleOptionSpinBox option;
    option.initFrom(&spin);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame |
                         QStyle::SC_SpinBoxEditField;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = true;
    // Asking the style for the centre of an arrow keeps the clicks on target whatever layout the
    // style uses.
    const auto arrow = [&](QStyle::SubControl part) {
        return spin.style()->subControlRect(QStyle::CC_SpinBox, &option, part, &spin).center();
    };
    QTest::mouseClick(&spin, Qt::LeftButton, {}, arrow(QStyle::SC_SpinBoxUp));
    QCOMPARE(spin.text(), QStringLiteral("5"));
    QTest::mouseClick(&spin, Qt::LeftButton, {}, arrow(QStyle::SC_SpinBoxDown));
    // Two clicks down from 5 end at 3, below the starting 4, so the result cannot be mistaken for
    // the starting value.
    QTest::mouseClick(&spin, Qt::LeftButton, {}, arrow(QStyle::SC_SpinBoxDown));
    QCOMPARE(spin.text(), QStringLiteral("3"));
}

void TestWidgets::spinRefusesTyping()
{
    SpinEdit spin;
    spin.setMinimum(1);
    spin.setMaximum(255);
    spin.setText(QStringLiteral("100"));
    // Keys go to the inner line edit, where the typed characters would land.
    auto* edit = spin.findChild<QLineEdit*>();
    QTest::keyClicks(edit, QStringLiteral("7x"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Delete);
    // Called directly, so it reaches the edit without passing through any key handling.
    edit->paste();
    QCOMPARE(spin.text(), QStringLiteral("100"));
}

void TestWidgets::spinCorrectedWhenFocusLeaves_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    // The test sets the limits to 1 and 255, so 0 and 256 each miss by one. Text that is not a
    // number has no nearest limit and stays as it is.
    QTest::newRow("below") << "0"
                           << "1";
    QTest::newRow("above") << "256"
                           << "255";
    QTest::newRow("inside") << "77"
                            << "77";
    QTest::newRow("not a number") << "abc"
                                  << "abc";
}

void TestWidgets::spinCorrectedWhenFocusLeaves()
{
    QFETCH(QString, text);
    QFETCH(QString, after);
    // On the heap because the host's window deletes it.
    auto* spin = new SpinEdit;
    spin->setMinimum(1);
    spin->setMaximum(255);
    Host host(spin);
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    spin->setText(text);
    // Activating the window may have given the focus to either widget; this settles it outside the
    // field. Text set by the program stays as it is, even out of range.
    host.other.setFocus();
    QTRY_VERIFY(host.other.hasFocus());
    QCOMPARE(spin->text(), text); // untouched: never corrected
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    // Gaining the focus changes nothing either.
    QCOMPARE(spin->text(), text);
    // Correction is due at this point, when the focus leaves a field that had it: "0" becomes "1",
    // "256" becomes "255".
    host.other.setFocus();
    QTRY_VERIFY(host.other.hasFocus());
    QCOMPARE(spin->text(), after);
}

void TestWidgets::spinKeptWhileFocusIsLentOut_data()
{
    QTest::addColumn<int>("reason");
    QTest::newRow("menu or drop-down") << int(Qt::PopupFocusReason);
    QTest::newRow("message box or other application") << int(Qt::ActiveWindowFocusReason);
}

void TestWidgets::spinKeptWhileFocusIsLentOut()
{
    // Opening File > Save with the focus in a field showing 0 must save the 0.
    QFETCH(int, reason);
    SpinEdit spin;
    spin.setMinimum(1);
    spin.setMaximum(9);
    spin.setText(QStringLiteral("0"));
    // Built and sent by hand, so the field gets exactly the row's reason and no window or second
    // widget is needed. With a minimum of 1, a correction would show as "1".
    QFocusEvent focusOut(QEvent::FocusOut, Qt::FocusReason(reason));
    QApplication::sendEvent(&spin, &focusOut);
    QCOMPARE(spin.text(), QStringLiteral("0"));
}

void TestWidgets::spinWheelStepsOnlyWithFocus()
{
    // Scrolling past a field must not change the device's output interval or alarm level.
    auto* spin = new SpinEdit;
    spin->setMinimum(1);
    spin->setMaximum(120);
    spin->setText(QStringLiteral("10"));
    Host host(spin);
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    EventCounter windowWheels(QEvent::Wheel);
    // The window sees a wheel event only after the field has declined it, so this count tells
    // passing on apart from swallowing.
    host.window.installEventFilter(&windowWheels);

    host.other.setFocus();
    QTRY_VERIFY(host.other.hasFocus());
    // Three notches that do not cancel out: if the field took them, it would end at 10 + 1 - 1 - 1
    // = 9 instead of 10.
    wheelNotch(spin, 1);
    wheelNotch(spin, -1);
    wheelNotch(spin, -1);
    QCOMPARE(spin->text(), QStringLiteral("10"));
    QVERIFY(!spin->hasFocus());      // the wheel takes no focus either
    QCOMPARE(windowWheels.count, 3); // passed on to the window

    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    // With the focus the same three notches count: 10, 11, 10, 9.
    wheelNotch(spin, 1);
    QCOMPARE(spin->text(), QStringLiteral("11"));
    wheelNotch(spin, -1);
    wheelNotch(spin, -1);
    QCOMPARE(spin->text(), QStringLiteral("9"));
    QCOMPARE(windowWheels.count, 3); // taken by the field
    // Keys still step as before.
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->text(), QStringLiteral("10"));
}

void TestWidgets::typingLimit_data()
{
    // The limit binds typing only, never text set by the program. Keys are applied one after
    // another at the end of the text.
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("programText");
    QTest::addColumn<QString>("keys"); // "<" is Backspace
    QTest::addColumn<QString>("result");
    QTest::newRow("typing stops at the limit") << 4 << ""
                                               << "12345"
                                               << "1234";
    QTest::newRow("three characters") << 3 << ""
                                      << "9999"
                                      << "999";
    QTest::newRow("typing below the limit") << 4 << "1"
                                            << "2"
                                            << "12";
    QTest::newRow("program text stays whole") << 4 << "65535"
                                              << ""
                                              << "65535";
    QTest::newRow("cannot grow a long text") << 3 << "65535"
                                             << "7"
                                             << "65535";
    QTest::newRow("may shorten a long text") << 3 << "65535"
                                             << "<"
                                             << "6553";
    // Backspace leaves "6553", still four characters against a limit of three, so the 7 is
    // refused.
    QTest::newRow("shortened, still cannot grow") << 3 << "65535"
                                                  << "<7"
                                                  << "6553";
    // Two Backspaces turn "6553" into "65", which leaves room for one more character: the 7 makes
    // "657".
    QTest::newRow("shortened to the limit, then typed") << 3 << "6553"
                                                        << "<<7"
                                                        << "657";
}

void TestWidgets::typingLimit()
{
    QFETCH(int, limit);
    QFETCH(QString, programText);
    QFETCH(QString, keys);
    QFETCH(QString, result);
    LabeledEdit edit;
    edit.setTypingLimit(limit);
    // Replacing a short text with a longer one shows that a limit in force for the first does not
    // cut the second.
    edit.setText(QStringLiteral("x")); // an earlier value, replaced by the program
    edit.setText(programText);
    QCOMPARE(edit.text(), programText);
    // Puts the cursor at the end with nothing selected. With a selection, the first key would
    // replace text instead of adding to it or removing the last character.
    edit.end(false);
    for (const QChar key : keys) {
        if (key == u'<')
            QTest::keyClick(&edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(&edit, QString(key));
    }
    QCOMPARE(edit.text(), result);

    // The program may put any length there again afterwards.
    edit.setText(QStringLiteral("1234567"));
    // Seven characters exceed every limit in the table, so this holds after typing has been
    // limited as well.
    QCOMPARE(edit.text(), QStringLiteral("1234567"));
}

void TestWidgets::labelSitsLeftOfEdit()
{
    QWidget parent;
    auto* edit = new LabeledEdit(&parent);
    edit->setLabelText(QStringLiteral("K5 <= "));
    edit->setGeometry(192, 56, 37, 21);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QLabel* label = edit->label();
    // The label is a sibling of the edit, not its child, so its geometry is in the same
    // coordinates as the edit's and the two can be compared directly.
    QCOMPARE(label->parentWidget(), &parent);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("K5 <= "));
    // right() is the last pixel inside a rectangle, x + width - 1, so adding 1 gives the first
    // pixel after the label. From there to the edit at x = 192 there must be exactly LabelSpacing.
    QCOMPARE(label->geometry().right() + 1 + LabeledEdit::LabelSpacing, edit->x());
    // center() rounds to whole pixels, so an odd and an even height can differ by one even when
    // aligned.
    QVERIFY(qAbs(label->geometry().center().y() - edit->geometry().center().y()) <= 1);
    edit->move(100, 10);
    // Read right after move(), without waiting for events: the label has to follow at once.
    QCOMPARE(label->geometry().right() + 1 + LabeledEdit::LabelSpacing, 100);
    QCOMPARE(label->buddy(), edit);
}

void TestWidgets::waitCursorCoversTheHandler()
{
    // A cursor left behind by an earlier test would falsify the checks below, so none may be set
    // at the start.
    QVERIFY(!QGuiApplication::overrideCursor());
    try {
        WaitCursor outer;
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            WaitCursor inner;
        }
        // The inner object has gone and has undone only its own change; the outer one still holds
        // the cursor.
        QVERIFY(QGuiApplication::overrideCursor());
        // Leaves the block by an exception, so that only the destructor of the outer object, run
        // during unwinding, can restore the cursor.
        throw std::runtime_error("link error");
    } catch (const std::runtime_error&) {
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestWidgets::helpAnchors_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("anchor");
    // Letters become lower case, and each run of other characters becomes a single dash: ": " and
    // " .. " give one each, so "NUV_Ini: K0 .. K8" ends as "nuv-ini-k0-k8".
    QTest::newRow("K") << "NUV_Ini: K0 .. K8"
                       << "nuv-ini-k0-k8";
    // The umlaut is written out as "ae", and the question mark at the end leaves no trailing dash.
    // fromUtf8() decodes the literal's bytes explicitly.
    QTest::newRow("umlaut") << QString::fromUtf8("NUV_Ini: Displaybeleuchtung ständig an?")
                            << "nuv-ini-displaybeleuchtung-staendig-an";
    QTest::newRow("dash kept as separator") << "NUV_Ini: RS-232 Modus"
                                            << "nuv-ini-rs-232-modus";
    QTest::newRow("program contents") << "NUV_Ini"
                                      << "nuv-ini";
    QTest::newRow("device contents") << "NUV"
                                     << "nuv";
}

void TestWidgets::helpAnchors()
{
    QFETCH(QString, keyword);
    QFETCH(QString, anchor);
    QCOMPARE(HelpFile::anchorFor(keyword), anchor);
    const QUrl url =
        HelpFile::urlFor(QStringLiteral("/usr/share/nuv-ini/help/nuv_ini_help.html"), keyword);
    // The anchor travels as the part of the address after "#", apart from the file path.
    QCOMPARE(url.fragment(), anchor);
    QVERIFY(url.isLocalFile());
}

void TestWidgets::helpDocumentHasEveryKeyword()
{
    TMain window;
    QStringList keywords{QStringLiteral("NUV_Ini"), QStringLiteral("NUV")};
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const QVariant keyword = control->property("helpKeyword");
        if (keyword.isValid())
            keywords << keyword.toString();
    }
    keywords.removeDuplicates();
    QCOMPARE(keywords.size(), 11); // 9 field keywords and the two contents
    // F1 in every dialog, and the sections of what no control asks for.
    keywords << Resource::DialogHelpKeywords << Resource::HelpLogbook << Resource::HelpTeamLogbook
             << Resource::HelpDrift;
    keywords.removeDuplicates();

    // Every section in each language's document, and no section in one that the other lacks.
    QStringList ids[2];
    int language = 0;
    for (const char* path : {NUV_HELP_FILE, NUV_HELP_FILE_DE}) {
        QFile file(QString::fromUtf8(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (const QString& keyword : std::as_const(keywords)) {
            const QString id = QStringLiteral("id=\"%1\"").arg(HelpFile::anchorFor(keyword));
            QVERIFY2(html.count(id) == 1,
                     qPrintable(keyword + QStringLiteral(" in ") + QString::fromUtf8(path)));
        }
        static const QRegularExpression anyId(QStringLiteral("id=\"([^\"]+)\""));
        for (auto match = anyId.globalMatch(html); match.hasNext();)
            ids[language] << match.next().captured(1);
        ++language;
    }
    QCOMPARE(ids[1], ids[0]);
}

void TestWidgets::helpLookedForBesideAndBelowTheProgram()
{
    const QString name = QStringLiteral("nuv_ini_help.html");
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QStringList paths = HelpFile::searchPaths(name);
    // Guards the two index accesses below, which would otherwise run past a shorter list.
    QVERIFY(paths.size() >= 2);
    QCOMPARE(paths[0], QDir::cleanPath(programDir.filePath(name)));
    // cleanPath() resolves the "..", so a program in /usr/bin is expected to look in
    // /usr/share/nuv-ini/help.
    QCOMPARE(paths[1], QDir::cleanPath(programDir.filePath("../share/nuv-ini/help/" + name)));
    QCOMPARE(HelpFile::locate(QStringLiteral("no-such-help.html")), QString());
}

// Creates the application object, which must exist before any widget, and runs the tests. The moc
// output is included below because the Q_OBJECT class is defined in a source file rather than a
// header.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
