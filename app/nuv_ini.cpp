#include "About.h"
#include "AfterFirstFrame.h"
#include "mainfrm.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nuv-ini"));
    // Lets the desktop match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.nuvini.NuvIni"));

    TMain Main;
    // Neither the window icon nor the About box is in the first frame; they follow it.
    AfterFirstFrame::schedule(Main, [&Main] {
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.nuvini.NuvIni")));
        // Owned by the window only for stacking; it lives until exit like the window.
        auto* AboutDlg = new TAboutDlg(&Main);
        AboutDlg->hide();
        Main.setAboutDialog(AboutDlg);
    });

    Main.show();
    return QApplication::exec();
}
