// The window during a device transfer: its event loop keeps running, user input is dropped,
// and a close request waits for the transfer to end.
#include "Pacer.h"
#include "RecordingDialogs.h"
#include "Resource.h"
#include "SimulatedNuv.h"
#include "SleepPacer.h"
#include "WidgetLookup.h"
#include "mainfrm.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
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

} // namespace

class TestTransferRunner : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimulatedNuv> m_device;
    std::unique_ptr<TMain> m_window;
    ShortPauses m_shortPauses;
    SleepPacer m_realPauses;
    RecordingDialogs m_dialogs;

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
        m_window = std::make_unique<TMain>();
        m_window->comPort().setPort(m_device->portName());
        m_window->setPacer(m_shortPauses);
        m_dialogs = RecordingDialogs();
        m_window->setDialogs(m_dialogs);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        QVERIFY(!m_window->comPort().connected());
        m_window.reset();
        m_device.reset();
    }

    void eventLoopRunsDuringRead();
    void inputDuringWriteChangesAndStartsNothing();
    void closeDuringWriteIsRefusedUntilItEnds();
    void linkErrorStillReachesErrorDisplay();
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
    QWidget* focus = nullptr;

    duringTransfer("Senden_Button", [&] {
        focus = QApplication::focusWidget(); // the button that was clicked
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
    QVERIFY(focus != nullptr);
    QCOMPARE(QApplication::focusWidget(), focus);
    QVERIFY(m_dialogs.openedUrls.isEmpty());
    QVERIFY(m_window->isVisible());
}

void TestTransferRunner::closeDuringWriteIsRefusedUntilItEnds()
{
    QStatusBar* statusBar = m_window->findChild<QStatusBar*>();
    QVERIFY(statusBar);
    bool closed = true;
    QString said;
    duringTransfer("Senden_Button", [&] {
        closed = m_window->close();
        said = statusBar->currentMessage();
        // "Exit program" closes through the same path.
        clickOn("Quit_Button");
    });

    QVERIFY(!closed);
    QCOMPARE(said, Resource::CloseRefused);
    QCOMPARE(m_dialogs.texts(), QStringList{Resource::WriteSuccessful});
    QCOMPARE(m_device->writesCompleted(), 1);
    m_window->FormToParameterSet();
    QVERIFY(m_device->lastWritten() == m_window->parameterSet());
    QVERIFY(m_window->isVisible());

    QVERIFY(m_window->close());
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
