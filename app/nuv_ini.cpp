#include "AfterFirstFrame.h"
#include "CommandLine.h"
#include "DesktopIdentity.h"
#include "FileSizeSignal.h"
#include "SignalPipe.h"
#include "Translations.h"
#include "WindowStyle.h"
#include "mainfrm.h"

#include <QApplication>
#include <QPushButton>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <thread>
#ifdef NUV_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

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

#ifdef NUV_FONTCONFIG
    // The font configuration is most of what the first text costs (about a sixth of the time
    // to the first frame): read on a second core while the application connects to the
    // display, and joined before the window, whose first text would read it again.
    std::thread fonts([] { FcInit(); });
#endif
    QApplication app(argc, argv);
    QApplication::setStyle(new WindowStyle);
    // The window's own texts now; Qt's (dialog buttons, serial port errors) after its first
    // frame, which shows none of them.
    Translations::installProgram();
    const CommandLine command(programArguments);
    // Lets the desktop match the window to the installed desktop entry and its icon.
    DesktopIdentity::apply();

#ifdef NUV_FONTCONFIG
    fonts.join();
#endif
    TMain Main;
    // Logout, shutdown, a closed terminal or Ctrl+C must not cut a transfer short: the window
    // decides when to end.
    SignalPipe stopSignals({SIGTERM, SIGHUP, SIGINT});
    QObject::connect(&stopSignals, &SignalPipe::received, &Main.transfer(),
                     &WindowTransfer::stopOnSignal);
    // Neither the window icon nor the About box is in the first frame; they follow it.
    AfterFirstFrame::schedule(Main, [&Main] {
        Translations::installQt();
        QApplication::setWindowIcon(DesktopIdentity::icon());
        Main.systemDialogs().aboutBox();
    });

    // For the tests of the shipped program only (the window cannot be driven from outside):
    // NUV_INI_TEST_SEND_TO=PORT sends the fields to PORT once the window is up, as
    // "Send parameters" does.
    const QString testPort = qEnvironmentVariable("NUV_INI_TEST_SEND_TO");
    if (!testPort.isEmpty()) {
        AfterFirstFrame::schedule(Main, [&Main, testPort] {
            Main.comPort().setPort(testPort);
            if (auto* send = Main.findChild<QPushButton*>(QStringLiteral("Senden_Button")))
                QMetaObject::invokeMethod(send, &QPushButton::click, Qt::QueuedConnection);
        });
    }

    Main.showAndLoad(command.file());
    return QApplication::exec();
}
