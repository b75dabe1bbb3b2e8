#include "About.h"
#include "AfterFirstFrame.h"
#include "CommandLine.h"
#include "FileSizeSignal.h"
#include "mainfrm.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>

int main(int argc, char* argv[])
{
    ignoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nuv-ini"));
    // Lets the desktop match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.nuvini.NuvIni"));
    QApplication::setApplicationVersion(QStringLiteral(NUV_VERSION));

    const CommandLine command(QApplication::arguments());
    if (!command.runsWindow()) {
        std::fputs(command.output().toLocal8Bit().constData(), stdout);
        std::fputs(command.error().toLocal8Bit().constData(), stderr);
        return command.exitCode();
    }

    TMain Main;
    // Neither the window icon nor the About box is in the first frame; they follow it.
    AfterFirstFrame::schedule(Main, [&Main] {
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.nuvini.NuvIni")));
        // Owned by the window only for stacking; it lives until exit like the window.
        auto* AboutDlg = new TAboutDlg(&Main);
        AboutDlg->hide();
        Main.setAboutDialog(AboutDlg);
    });

    Main.showAndLoad(command.file());
    return QApplication::exec();
}
