#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

CommandLine::CommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sets up the NUV geomagnetic station over a serial cable."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A parameter file (.NUI) to load at start."),
                                 QStringLiteral("[FILE]"));

    const QString program = QFileInfo(arguments.value(0)).fileName();
    const QString tryHelp = QStringLiteral("Try '%1 --help' for more information.").arg(program);
    if (!parser.parse(arguments)) {
        m_runsWindow = false;
        m_exitCode = UsageError;
        m_error = QStringLiteral("%1: %2\n%3\n").arg(program, parser.errorText(), tryHelp);
        return;
    }
    if (parser.isSet(help)) {
        m_runsWindow = false;
        m_output = parser.helpText();
        return;
    }
    if (parser.isSet(version)) {
        m_runsWindow = false;
        m_output = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                 QCoreApplication::applicationVersion());
        return;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        m_runsWindow = false;
        m_exitCode = UsageError;
        m_error = QStringLiteral("%1: only one parameter file can be loaded, %2 were given.\n%3\n")
                      .arg(program)
                      .arg(files.size())
                      .arg(tryHelp);
        return;
    }
    m_file = files.value(0);
}
