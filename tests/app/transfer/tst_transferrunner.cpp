// The window during a device transfer: its event loop keeps running, user input is dropped,
// every action that would act is off, and a close or quit waits for the transfer to end.
#include "FormBinding.h"
#include "MisbehavingServer.h"
#include "Pacer.h"
#include "RecordingDialogs.h"
#include "Resource.h"
#include "SimulatedNuv.h"
#include "SleepPacer.h"
#include "TestBytes.h"
#include "TestWindow.h"
#include "WidgetLookup.h"
#include "mainfrm.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// Short real pauses: a write takes about half a second, long enough to poke at the window.
class ShortPauses : public Pacer
{
public:
    void pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms / 20)); }
};

ParameterSet numberedSet()
{
    ParameterSet set{};
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = static_cast<std::uint8_t>(i + 1);
    return set;
}

// Presses a button or a menu entry as a screen reader does, through its accessible action.
void pressAccessibly(QObject* target)
{
    QAccessibleInterface* item = nullptr;
    if (auto* action = qobject_cast<QAction*>(target)) {
        // A menu entry is a child of its menu's accessible object.
        QMenu* menu = nullptr;
        for (QObject* associated : action->associatedObjects()) {
            if (!menu)
                menu = qobject_cast<QMenu*>(associated);
        }
        QVERIFY(menu);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(list);
        for (int i = 0; i < list->childCount() && !item; ++i) {
            if (list->child(i)->text(QAccessible::Name) == action->text().remove(u'&'))
                item = list->child(i);
        }
    } else {
        item = QAccessible::queryAccessibleInterface(target);
    }
    QVERIFY(item);
    QVERIFY(item->actionInterface());
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

class TestTransferRunner : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimulatedNuv> m_device;
    TestWindow m_window;
    RecordingDialogs& m_dialogs = m_window.dialogs;
    ShortPauses m_shortPauses;
    SleepPacer m_realPauses;

    template <typename W> W* child(const char* name) { return ::child<W>(*m_window, name); }

    // Input as the window system delivers it: to the native window, which passes it on.
    void clickOn(const char* button)
    {
        QPushButton* target = child<QPushButton>(button);
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {},
                          target->mapTo(m_window.get(), target->rect().center()));
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(m_window->windowHandle(), key, modifiers);
    }

    // Runs `poke` on the window's thread once the transfer started by `button` is under way,
    // and waits for the transfer to end.
    // Runs `poke` on the window's thread once the device has received `bytes` bytes of the
    // transfer started by `button` (not a fixed time: a slow build must not poke too early),
    // and waits for the transfer to end.
    void duringTransfer(const char* button, const std::function<void()>& poke,
                        std::size_t bytes = 3)
    {
        bool poked = false;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, m_window.get(), [&] {
            if (poked || m_device->receivedBytes().size() < bytes)
                return;
            poked = true;
            QVERIFY(m_window->transferRunning());
            poke();
        });
        watch.start();
        clickOn(button);
        watch.stop();
        QVERIFY(poked);
        QVERIFY(!m_window->transferRunning());
    }

private slots:
    void init()
    {
        m_device = std::make_unique<SimulatedNuv>();
        m_window.open(m_device->portName(), &m_shortPauses);
    }
    void cleanup()
    {
        QVERIFY(!m_window->comPort().connected());
        m_window.close();
        m_device.reset();
    }

    void eventLoopRunsDuringRead();
    void inputDuringWriteChangesAndStartsNothing();
    void actionsDuringReadAreRefused_data();
    void actionsDuringReadAreRefused();
    void closeOrQuitDuringWriteWaitsForItsEnd_data();
    void closeOrQuitDuringWriteWaitsForItsEnd();
    void linkErrorStillReachesErrorDisplay();
    void closeWhileTheLinkOpensSendsNothing();
};

void TestTransferRunner::eventLoopRunsDuringRead()
{
    // Real pauses: the read lasts at least 102 x 20 ms, 40 ticks of a 50 ms timer. A read
    // that blocked the window's thread would let the timer tick once at most.
    m_window->setPacer(m_realPauses);
    m_device->setParameterSet(numberedSet());
    int ticks = 0;
    QTimer timer;
    timer.setInterval(50);
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    clickOn("Empfangen_Button");
    timer.stop();

    QCOMPARE(m_dialogs.texts(), QStringList{Resource::ReadSuccessful});
    QVERIFY2(ticks >= 20, qPrintable(QStringLiteral("%1 ticks").arg(ticks)));
    QVERIFY(m_window->parameterSet() == numberedSet());
}

void TestTransferRunner::inputDuringWriteChangesAndStartsNothing()
{
    QLineEdit* offset = child<QLineEdit>("OffsetX_Edit");
    const QString interval = child<QAbstractSpinBox>("data_interval_Edit")->text();
    duringTransfer("Senden_Button", [&] {
        // The clicked button, switched off, passed the focus to no field: no caret blinks,
        // waking the window, while the bytes go out.
        QCOMPARE(QApplication::focusWidget(), nullptr);
        // A second write, a read, the defaults, the menus, typing, Enter (the date button),
        // Tab and F1: none may act now or after the transfer.
        for (const char* button :
             {"Senden_Button", "Empfangen_Button", "Default_Button", "Quit_Button", "Time_Button"})
            clickOn(button);
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {},
                          offset->mapTo(m_window.get(), offset->rect().center()));
        for (Qt::Key k :
             {Qt::Key_1, Qt::Key_2, Qt::Key_Return, Qt::Key_Up, Qt::Key_Tab, Qt::Key_F1})
            key(k);
        key(Qt::Key_S, Qt::ControlModifier);
        key(Qt::Key_F, Qt::AltModifier);
        // Widgets reached directly, past the native window.
        QTest::keyClicks(offset, QStringLiteral("123"));
        QTest::keyClick(child<QAbstractSpinBox>("data_interval_Edit"), Qt::Key_Up);
    });
    QCoreApplication::processEvents();
    QTest::qWait(100);

    QCOMPARE(m_dialogs.texts(), QStringList{Resource::WriteSuccessful});
    QCOMPARE(m_device->writesCompleted(), 1);
    // The write command and its 51 bytes, nothing after them.
    QCOMPARE(m_device->receivedBytes().size(), std::size_t(3 + 51));
    QCOMPARE(offset->text(), QStringLiteral("-82000"));
    QCOMPARE(child<QAbstractSpinBox>("data_interval_Edit")->text(), interval);
    // The clicked button lost the focus while it was off; it has it back.
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>("Senden_Button"));
    QVERIFY(m_dialogs.openedUrls.isEmpty());
    QVERIFY(m_window->isVisible());
}

void TestTransferRunner::actionsDuringReadAreRefused_data()
{
    QTest::addColumn<bool>("accessible");
    QTest::newRow("queued trigger and click") << false;
    QTest::newRow("screen reader press") << true;
}

void TestTransferRunner::actionsDuringReadAreRefused()
{
    // Save, the defaults and the station book, reached past the input (a desktop's global
    // menu, a screen reader, code), must neither change the set the read fills nor write a
    // file, nor open a dialog that would keep every action off after the read.
    QFETCH(bool, accessible);
    m_window->setPacer(m_realPauses);
    m_device->setParameterSet(numberedSet());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("during-read.NUI"));
    m_dialogs.fileAnswers = {file};
    auto* save = child<QAction>("Menu_Speichern");
    auto* defaults = child<QPushButton>("Default_Button");
    auto* stations = child<QAction>("Menu_Stations");

    bool poked = false;
    QStringList offWhilePoked;
    QStringList onWhilePoked;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, m_window.get(), [&] {
        // In the middle of the first copy.
        if (poked || m_window->gauge() < 10)
            return;
        poked = true;
        for (const char* name : {"Date_Button", "Time_Button", "Default_Button", "Empfangen_Button",
                                 "Senden_Button", "Quit_Button"}) {
            if (!child<QPushButton>(name)->isEnabled())
                offWhilePoked.append(QString::fromLatin1(name));
        }
        for (const char* name :
             {"Parametersatzladen", "Menu_Speichern", "Menu_Stations", "HILFEMENU_Ueber"}) {
            if (!child<QAction>(name)->isEnabled())
                offWhilePoked.append(QString::fromLatin1(name));
        }
        for (const char* name : {"HilfeMenu_Hilfe", "HilfeMenu_NUVHilfe"}) {
            if (child<QAction>(name)->isEnabled())
                onWhilePoked.append(QString::fromLatin1(name));
        }
        if (accessible) {
            pressAccessibly(save);
            pressAccessibly(defaults);
            pressAccessibly(stations);
        } else {
            QMetaObject::invokeMethod(save, &QAction::trigger, Qt::QueuedConnection);
            QMetaObject::invokeMethod(defaults, &QPushButton::click, Qt::QueuedConnection);
            QMetaObject::invokeMethod(stations, &QAction::trigger, Qt::QueuedConnection);
        }
    });
    watch.start();
    clickOn("Empfangen_Button");
    watch.stop();
    QCoreApplication::processEvents();

    QVERIFY(poked);
    QCOMPARE(m_dialogs.texts(), QStringList{Resource::ReadSuccessful});
    QVERIFY(m_dialogs.fileDialogs.isEmpty());
    QCOMPARE(m_dialogs.stationDialogs, 0);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(toBytes(m_window->parameterSet()), toBytes(numberedSet()));
    ParameterFields shown = m_window->fields();
    ::ParameterSetToForm(numberedSet(), shown);
    QVERIFY(m_window->fields() == shown);
    QCOMPARE(offWhilePoked.size(), 10);
    QCOMPARE(onWhilePoked.size(), 2);
    // On again afterwards.
    QVERIFY(save->isEnabled());
    QVERIFY(defaults->isEnabled());
    QVERIFY(stations->isEnabled());
}

void TestTransferRunner::closeOrQuitDuringWriteWaitsForItsEnd_data()
{
    QTest::addColumn<bool>("quit");
    QTest::newRow("close") << false;
    QTest::newRow("QCoreApplication::quit") << true;
}

void TestTransferRunner::closeOrQuitDuringWriteWaitsForItsEnd()
{
    // The close button, Alt+F4 and "Exit program" all close the window; the desktop's quit
    // and the session's end quit the application. Either waits until the write has ended and
    // its result was shown, then the program ends by itself.
    QFETCH(bool, quit);
    QStatusBar* statusBar = m_window->findChild<QStatusBar*>();
    QVERIFY(statusBar);
    m_dialogs.noteAtMessage = [this] {
        return m_window->isVisible() ? QStringLiteral("shown") : QStringLiteral("closed");
    };
    bool closed = true;
    QString said;
    QTimer::singleShot(0, m_window.get(), [&] {
        duringTransfer(
            "Senden_Button",
            [&] {
                if (quit)
                    QCoreApplication::quit();
                else
                    closed = m_window->close();
                said = statusBar->currentMessage();
            },
            3 + 10);
    });
    // The application's own loop, since quit() ends only that.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(30000);
    const int status = QApplication::exec();
    guard.stop();

    QCOMPARE(status, 0);
    if (!quit)
        QVERIFY(!closed);
    QCOMPARE(said, Resource::CloseRefused);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.first().text, Resource::WriteSuccessful);
    QCOMPARE(m_dialogs.messages.first().note, QStringLiteral("shown"));
    QCOMPARE(m_device->writesCompleted(), 1);
    m_window->FormToParameterSet();
    QVERIFY(m_device->lastWritten() == m_window->parameterSet());
    QVERIFY(!m_window->isVisible());
}

void TestTransferRunner::linkErrorStillReachesErrorDisplay()
{
    // The command and ten bytes of the set are out: the link is open and busy.
    duringTransfer(
        "Senden_Button", [&] { m_device->hangUp(); }, 3 + 10);
    QCOMPARE(m_dialogs.messages.size(), 1);
    const QString text = m_dialogs.messages.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("WriteFile function failed (")) ||
                 text.startsWith(QStringLiteral("ReadFile function failed (")),
             qPrintable(text));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    // Usable again: the next transfer runs (and meets the absent device).
    m_dialogs.messages.clear();
    clickOn("Empfangen_Button");
    QCOMPARE(m_dialogs.messages.size(), 1);
}

QTEST_MAIN(TestTransferRunner)
#include "tst_transferrunner.moc"

void TestTransferRunner::closeWhileTheLinkOpensSendsNothing()
{
    // A network port whose server agrees only after a while: a close meanwhile ends the
    // transfer before its first byte, says so, and then closes the window.
    MisbehavingServer server(MisbehavingServer::Kind::SlowAgreement, m_device->portName(), 1500);
    m_window->comPort().setPort(server.portName());
    m_dialogs.noteAtMessage = [this] {
        return m_window->isVisible() ? QStringLiteral("shown") : QStringLiteral("closed");
    };
    bool closed = true;
    QElapsedTimer clock;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, m_window.get(), [&] {
        if (!m_window->transferRunning() || clock.elapsed() < 300)
            return;
        watch.stop();
        closed = m_window->close();
    });
    QTimer::singleShot(0, m_window.get(), [&] {
        clock.start();
        watch.start();
        child<QPushButton>("Senden_Button")->click();
    });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(30000);
    const int status = QApplication::exec();
    guard.stop();

    QCOMPARE(status, 0);
    QVERIFY(!closed);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY2(
        m_dialogs.messages.first().text.startsWith(Resource::WriteStoppedBeforeSending.toString()),
        qPrintable(m_dialogs.messages.first().text));
    QCOMPARE(m_dialogs.messages.first().note, QStringLiteral("shown"));
    QVERIFY(!m_window->isVisible());
    QTest::qWait(1700); // past the server's agreement
    QVERIFY(m_device->receivedBytes().empty());
}
