#include "About.h"
#include "AfterFirstFrame.h"
#include "CommandLine.h"
#include "FileSizeSignal.h"
#include "Translations.h"
#include "mainfrm.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[])
{
    ignoreFileSizeSignal();
    QApplication::setApplicationName(QStringLiteral("nuv-ini"));
    QApplication::setApplicationVersion(QStringLiteral(NUV_VERSION));

    // --help, --version and wrong arguments are answered before the window system is
    // reached, so they work in a terminal without a display too.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QStringList programArguments = CommandLine::withoutToolkitOptions(arguments);
    if (!CommandLine(programArguments).runsWindow()) {
        // A core application carries the translations of the answer.
        const QCoreApplication core(argc, argv);
        Translations::install();
        const CommandLine command(programArguments);
        std::fputs(command.output().toLocal8Bit().constData(), stdout);
        std::fputs(command.error().toLocal8Bit().constData(), stderr);
        return command.exitCode();
    }

    QApplication app(argc, argv);
    Translations::install();
    const CommandLine command(programArguments);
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

    Main.showAndLoad(command.file());
    return QApplication::exec();
}
