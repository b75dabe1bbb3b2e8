#include "ForwardingOperationUi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Records what reaches the window's side, in order.
class RecordingUi : public OperationUi
{
public:
    void setBusyCursor(bool busy) override { calls << (busy ? "busy" : "normal"); }
    void setGauge(int value) override { calls << QStringLiteral("gauge %1").arg(value); }
    void showMessage(TransferMessage) override { calls << "message"; }
    void parameterSetToForm() override { calls << "to form"; }
    void formToParameterSet() override { calls << "from form"; }

    QStringList calls;
};

} // namespace

class TestForwardingUi : public QObject
{
    Q_OBJECT

private slots:
    void gaugeReachesTheWindowOncePerShownPercent();
    void aStreamOfValuesWakesTheWindowAtMostEveryInterval();
};

void TestForwardingUi::aStreamOfValuesWakesTheWindowAtMostEveryInterval()
{
    RecordingUi target;
    QObject context;
    ForwardingOperationUi forwarding(target, context);

    // A read's values, one every 10 ms, while the window's thread serves its events: it gets
    // the first and the last at once, and between them at most one every GaugeInterval.
    std::atomic<bool> streaming{true};
    QElapsedTimer clock;
    clock.start();
    std::thread worker([&] {
        for (int value = 0; value <= 60; ++value) {
            forwarding.setGauge(value);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        streaming = false;
    });
    while (streaming)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    const qint64 elapsed = clock.elapsed();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const qsizetype handedOver = target.calls.size();
    QVERIFY2(handedOver <= elapsed / ForwardingOperationUi::GaugeInterval.count() + 2,
             qPrintable(QStringLiteral("%1 values in %2 ms").arg(handedOver).arg(elapsed)));
    QCOMPARE(target.calls.first(), QStringLiteral("gauge 0"));

    // The value held back goes before the next call that waits: the gauge shows 60 first.
    std::thread end([&] { forwarding.setBusyCursor(false); });
    while (!target.calls.contains(QStringLiteral("normal")))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    end.join();
    QCOMPARE(target.calls.mid(target.calls.size() - 2),
             (QStringList{QStringLiteral("gauge 60"), QStringLiteral("normal")}));
    // The top of the gauge goes at once, whenever it comes.
    target.calls.clear();
    std::thread top([&] {
        forwarding.setGauge(99);
        forwarding.setGauge(100);
    });
    top.join();
    QTRY_VERIFY(target.calls.contains(QStringLiteral("gauge 100")));
}

void TestForwardingUi::gaugeReachesTheWindowOncePerShownPercent()
{
    RecordingUi target;
    QObject context;
    ForwardingOperationUi forwarding(target, context);

    // The worker moves the gauge while the window's thread is busy elsewhere (it runs no
    // events until the worker is done): a value given twice, or replaced before the window
    // got to it, wakes it once at most; calls that wait keep their place.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        forwarding.setGauge(0);
        forwarding.setGauge(0);
        for (int value = 0; value <= 50; ++value)
            for (int again = 0; again < 3; ++again)
                forwarding.setGauge(value);
        done = true;
    });
    worker.join();
    QVERIFY(done);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCOMPARE(target.calls, QStringList{"gauge 50"});

    // A call that waits comes after the value before it, and the values after it come again,
    // the newest of them once.
    target.calls.clear();
    std::atomic<int> phase{0};
    std::thread second([&] {
        forwarding.setGauge(51);
        forwarding.setBusyCursor(false);
        phase = 1;
        while (phase != 2)
            std::this_thread::yield();
        forwarding.setGauge(51);
        forwarding.setGauge(150); // clamped: shown as 100
        forwarding.setGauge(100);
    });
    QTRY_COMPARE(phase.load(), 1);
    phase = 2;
    second.join();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCOMPARE(target.calls, (QStringList{"gauge 51", "normal", "gauge 100"}));

    // The worker sees each value handed over at most once: the same as the last one is no
    // call at all.
    target.calls.clear();
    std::thread third([&] { forwarding.setGauge(100); });
    third.join();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QVERIFY(target.calls.isEmpty());
}

QTEST_GUILESS_MAIN(TestForwardingUi)
#include "tst_forwardingui.moc"
