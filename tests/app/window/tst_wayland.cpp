// The window natively under a Wayland compositor: run by under_weston.sh inside a headless
// weston of its own, with Qt's Wayland platform. Skipped (77) where either is not installed.
#include "DesktopIdentity.h"
#include "FormBinding.h"
#include "RecordingDialogs.h"
#include "Resource.h"
#include "SimulatedNuv.h"
#include "TestWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>

namespace {

// Counts the window's paints, so the first frame can be waited for.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TestWayland : public QObject
{
    Q_OBJECT
private slots:
    void nativePlatform();
    void startReadAndClose();
    void shippedProgramNamesItsDesktopEntry();
};

void TestWayland::nativePlatform()
{
    // Not XWayland: Qt talks to the compositor itself.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
}

void TestWayland::startReadAndClose()
{
    DesktopIdentity::apply();
    SimulatedNuv device;
    ParameterSet set{};
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = static_cast<std::uint8_t>(0x40 + i);
    set[8] = 2;
    device.setParameterSet(set);

    NoPauses noPauses;
    TestWindow window;
    window.open(device.portName(), &noPauses, false);
    PaintCounter paints;
    window->installEventFilter(&paints);
    window->show();
    // The first frame: the compositor has configured the surface and the window painted it.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(paints.paints > 0);

    window->findChild<QPushButton*>(QStringLiteral("Empfangen_Button"))->click();
    QCOMPARE(window.dialogs.messages.size(), 1);
    QCOMPARE(window.dialogs.messages.first().text, Resource::ReadSuccessful.toString());
    ParameterFields expected;
    ParameterSetToForm(set, expected);
    QVERIFY(window->fields() == expected);
    QVERIFY(window->parameterSet() == set);

    // The read's bytes came through the pseudo-terminal while the compositor kept the window
    // served; a close request is taken as on any desktop.
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());
}

void TestWayland::shippedProgramNamesItsDesktopEntry()
{
    // The compositor finds the installed entry (its name and icon) by the window's app id.
    const QString entry = QStringLiteral(NUV_DESKTOP_ENTRY);
    QVERIFY(QFile::exists(entry));
    const QString entryId = QFileInfo(entry).completeBaseName();
    QCOMPARE(DesktopIdentity::desktopId(), entryId);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // libwayland's own record of the requests the program sends.
    environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(NUV_INI_PROGRAM));
    QVERIFY(program.waitForStarted());
    const QRegularExpression appId(
        QStringLiteral("xdg_toplevel@\\d+\\.set_app_id\\(\"([^\"]*)\"\\)"));
    QByteArray requests;
    QRegularExpressionMatch match;
    const QDeadlineTimer deadline(30000);
    while (!match.hasMatch() && !deadline.hasExpired() && program.state() == QProcess::Running) {
        program.waitForReadyRead(100);
        requests += program.readAllStandardError();
        match = appId.match(QString::fromUtf8(requests));
    }
    QVERIFY2(match.hasMatch(), requests.right(2000).constData());
    QCOMPARE(match.captured(1), entryId);

    // Ended as a logout ends it: at once, when no transfer runs.
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 143);
}

int main(int argc, char* argv[])
{
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           QStringLiteral("/platforms/libqwayland-generic.so");
    if (!QFile::exists(plugin)) {
        std::puts("SKIP: Qt's Wayland platform (package qt6-wayland) is not installed");
        return 77;
    }
    QApplication app(argc, argv);
    TestWayland test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland.moc"
