// Shows the main window as the program does and saves a picture of it, for the README: the
// window alone, the About box, or the window with one of its questions over it ("clock": the
// UTC clock action on a PC clock that is not synchronised; "edits": Load over an edit).
// Under a real X server (xvfb-run) the picture is taken from the screen; elsewhere the window
// renders itself. No port is ever opened: the questions are answered No and Cancel.
#include "About.h"
#include "ComComboBox.h"
#include "PcClockState.h"
#include "Translations.h"
#include "mainfrm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Translations::install(); // LANG=de_DE.UTF-8 gives the German window
    QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        qWarning("usage: nuv_screenshot <picture.png> [about|clock|edits] [--point-size N]");
        return 2;
    }
    // A larger desktop font, to show the window as a user with that setting sees it.
    if (const qsizetype at = args.indexOf(QStringLiteral("--point-size")); at > 1) {
        const int pointSize = args.value(at + 1).toInt();
        if (pointSize <= 0) {
            qWarning("--point-size needs a positive number");
            return 2;
        }
        QFont font = QApplication::font();
        font.setPointSize(pointSize);
        QApplication::setFont(font);
        args.remove(at, 2);
    }
    TMain window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTest::qWait(300); // let the window manager and the style finish their first paint

    const QString mode = args.value(2);
    if (mode == QLatin1String("clock") || mode == QLatin1String("edits")) {
        // A station whose port is no device: the question comes before any open, and the
        // answer is No anyway. Choosing it is remembered in the settings folder, which
        // scripts/screenshot.sh makes for the run.
        window.comComboBox()->setStations(
            {{QStringLiteral("north"), QStringLiteral("/nonexistent/ttyNUV"),
              QStringLiteral("roof")}});
        window.comComboBox()->setCurrentIndex(0);
        emit window.comComboBox()->activated(0);
        // As these machines report it (the question shows whatever the PC's clock is).
        window.setClockState([] {
            PcClockState state;
            state.synchronised = false;
            state.estimatedErrorUs = 16'000'000;
            return state;
        });
        window.findChild<QLineEdit*>(QStringLiteral("OffsetX_Edit"))
            ->setText(QStringLiteral("-81500"));
        QPixmap both;
        // The question runs an event loop of its own: the picture is taken inside it.
        QTimer::singleShot(0, &window, [&] {
            QTimer::singleShot(600, [&] {
                QWidget* box = QApplication::activeModalWidget();
                if (!box)
                    return;
                const QRect frame = window.frameGeometry().united(box->frameGeometry());
                both = QGuiApplication::platformName() == QLatin1String("xcb")
                           ? window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                         frame.height())
                           : box->grab();
                if (auto* dialog = qobject_cast<QDialog*>(box))
                    dialog->reject();
            });
            if (mode == QLatin1String("clock"))
                window.findChild<QPushButton*>(QStringLiteral("Utc_Button"))->click();
            else
                window.findChild<QAction*>(QStringLiteral("Parametersatzladen"))->trigger();
        });
        if (!QTest::qWaitFor([&] { return !both.isNull(); }, 10000))
            return 1;
        return both.save(args.at(1)) ? 0 : 1;
    }

    QWidget* target = &window;
    TAboutDlg about(&window);
    if (mode == QLatin1String("about")) {
        about.show();
        if (!QTest::qWaitForWindowExposed(&about))
            return 1;
        QTest::qWait(300);
        target = &about;
    }

    QPixmap picture;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QRect frame = target->frameGeometry();
        picture =
            target->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    } else {
        picture = target->grab();
    }
    return picture.save(args.at(1)) ? 0 : 1;
}
