/*
 * Turns the argument list into one of three outcomes: run the window, print help or version and
 * end, or refuse with a usage error. The constructor decides everything at once and returns at the
 * first outcome that applies, so the accessors only read stored results. A caller passes the raw
 * arguments through withoutToolkitOptions first, since the parser here knows only its own options
 * and would refuse the toolkit's.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

CommandLine::CommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Sets up the NUV geomagnetic station over a serial cable."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QCoreApplication::translate("CommandLine", "A parameter file (.NUI) to load at start."),
        QStringLiteral("[FILE]"));

    const QString program = QFileInfo(arguments.value(0)).fileName();
    const QString tryHelp =
        QCoreApplication::translate("CommandLine", "Try '%1 --help' for more information.")
            .arg(program);
    // parse() only reports failure, where process() would print and end the program itself; the
    // caller does both from the stored texts and exit code.
    if (!parser.parse(arguments)) {
        m_runsWindow = false;
        m_exitCode = UsageError;
        m_error = QStringLiteral("%1: %2\n%3\n").arg(program, parser.errorText(), tryHelp);
        return;
    }
    // addHelpOption() also registers --help-all but returns only the --help option, so the second
    // is asked for by name.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        m_runsWindow = false;
        // Qt names the program by its whole path, or by a stand-in without an application
        // object (which carries the translations); the usage line names it as typed.
        const QString named = QCoreApplication::instance() ? QCoreApplication::arguments().value(0)
                                                           : QStringLiteral("<executable_name>");
        m_output = parser.helpText();
        const qsizetype at = m_output.indexOf(named);
        // An empty name would be found at position 0, and replacing it would put the program's
        // name in front of the whole text.
        if (at >= 0 && !named.isEmpty())
            m_output.replace(at, named.size(), program);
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
        m_error = QCoreApplication::translate(
                      "CommandLine", "%1: only one parameter file can be loaded, %2 were given.")
                      .arg(program)
                      .arg(files.size()) +
                  u'\n' + tryHelp + u'\n';
        return;
    }
    // Empty without an argument, as value(0) is then out of range.
    m_file = files.value(0);
}

// Walks the list once and copies what the toolkit does not claim, in its order. For example, "nuv
// -style fusion a.NUI" becomes "nuv a.NUI", and so does "nuv -style=fusion a.NUI". An unknown
// option is kept, so that the constructor's parser can refuse it by name.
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
        // The program's name is kept whatever it looks like; the constructor reads it from
        // position 0.
        if (i == 0 || argument == QLatin1String("--") || !argument.startsWith(u'-')) {
            kept.append(argument);
            continue;
        }
        // One dash or two lead to the same name: "-style=fusion" and "--style=fusion" both give
        // "style=fusion", then "style" once the value is cut off.
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const bool valueAttached = name.contains(u'=');
        name = name.section(u'=', 0, 0);
        if (withValue.contains(name)) {
            // Only a separate value takes up a further argument. If the option comes last with no
            // value, the index passes the end and the loop stops.
            if (!valueAttached)
                ++i; // its value
            continue;
        }
        if (flags.contains(name))
            continue;
        kept.append(argument);
    }
    return kept;
}
