/*
 * Turns the program's arguments into one outcome: a parameter file to load, a text to show, or an
 * error with its exit code. The constructor tests for a parse failure, help, version and surplus
 * files in that order and returns at the first that applies, with m_runsWindow set to false. It
 * prints nothing and does not end the process; the results wait in members.
 * withoutToolkitOptions() touches no member and works on the list alone, dropping what belongs to
 * Qt.
 */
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
    // parse() only reports a failure through its return value, whereas process() would print the
    // message and exit by itself.
    if (!parser.parse(arguments)) {
        m_runsWindow = false;
        m_exitCode = UsageError;
        m_error = QStringLiteral("%1: %2\n%3\n").arg(program, parser.errorText(), tryHelp);
        return;
    }
    // addHelpOption() also defines help-all, which is not one of the names of the option it
    // returns, so it is asked for by name.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        m_runsWindow = false;
        // Without an application object Qt cannot name the program itself.
        m_output = parser.helpText().replace(QLatin1String("<executable_name>"), program);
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
    // Without a file, value(0) gives an empty string.
    m_file = files.value(0);
}

QStringList CommandLine::withoutToolkitOptions(const QStringList& arguments)
{
    // QGuiApplication's and QApplication's own options; the first take a value.
    static const QStringList withValue = {
        QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),
        QStringLiteral("session"),
        QStringLiteral("display"),
        QStringLiteral("geometry"),
        QStringLiteral("title"),
        QStringLiteral("icon"),
        QStringLiteral("name"),
        QStringLiteral("style"),
        QStringLiteral("stylesheet"),
    };
    static const QStringList flags = {
        QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
        QStringLiteral("dograb"),  QStringLiteral("sync"),
    };
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (i == 0 || argument == QLatin1String("--") || !argument.startsWith(u'-')) {
            kept.append(argument);
            continue;
        }
        // "--platform=offscreen" becomes "platform" with its value attached, so one argument goes;
        // "-style fusion" becomes "style" without one, so the next argument goes too. If that
        // option comes last, the index just runs past the end and the loop stops.
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const bool valueAttached = name.contains(u'=');
        name = name.section(u'=', 0, 0);
        if (withValue.contains(name)) {
            if (!valueAttached)
                ++i; // its value
            continue;
        }
        if (flags.contains(name))
            continue;
        // Unknown options stay in the list, so the parser can still report them.
        kept.append(argument);
    }
    return kept;
}
