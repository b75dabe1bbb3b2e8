#include "About.h"
#include "FileSizeSignal.h"
#include "mainfrm.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    ignoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nuv-ini"));
    // Lets the desktop match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.nuvini.NuvIni"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.nuvini.NuvIni")));

    TMain Main;
    // Owned by the window only for stacking; it lives until exit like the window.
    auto* AboutDlg = new TAboutDlg(&Main);
    AboutDlg->hide();
    Main.setAboutDialog(AboutDlg);

    Main.show();
    return QApplication::exec();
}
