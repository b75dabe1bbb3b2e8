// Shows the main window as the program does and saves a picture of it, for the README.
// Under a real X server (xvfb-run) the picture is taken from the screen; elsewhere the window
// renders itself.
#include "About.h"
#include "Translations.h"
#include "mainfrm.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Translations::install(); // LANG=de_DE.UTF-8 gives the German window
    QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        qWarning("usage: nuv_screenshot <picture.png> [about] [--point-size N]");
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

    QWidget* target = &window;
    TAboutDlg about(&window);
    if (args.size() > 2 && args.at(2) == QLatin1String("about")) {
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
