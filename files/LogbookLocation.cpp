#include "LogbookLocation.h"

#include "ConfigFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString Scheme = QStringLiteral("postgresql://");
const QString ShortScheme = QStringLiteral("postgres://");

QString decoded(const QString& text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// A value as libpq's keyword=value syntax takes it.
QString quoted(QString value)
{
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}

QString defaultFilePath()
{
    // The generic location, not the program's own: the window and nuvctl share the file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/NUV_Ini/logbook.sqlite");
}

} // namespace

QString LogbookLocation::settingsSection()
{
    return QStringLiteral("general");
}

QString LogbookLocation::settingsKey()
{
    return QStringLiteral("logbook");
}

bool LogbookLocation::isServerText(const QString& where)
{
    return where.startsWith(Scheme, Qt::CaseInsensitive) ||
           where.startsWith(ShortScheme, Qt::CaseInsensitive);
}

LogbookLocation::LogbookLocation(const QString& where) : m_text(where.trimmed())
{
    if (m_text.isEmpty()) {
        m_path = defaultFilePath();
        m_text = m_path;
        return;
    }
    if (isServerText(m_text)) {
        m_server = true;
        parseServer();
        return;
    }
    static const QRegularExpression keyword(QStringLiteral("^[A-Za-z_]+\\s*="));
    if (keyword.match(m_text).hasMatch()) {
        m_problem = tr("%1 is neither a file nor a server: write a server as "
                       "postgresql://USER@HOST:PORT/DATABASE")
                        .arg(m_text.section(u' ', 0, 0));
        m_text.clear(); // it may hold password=
        return;
    }
    m_path = QFileInfo(m_text).absoluteFilePath();
}

LogbookLocation LogbookLocation::chosen(const QString& option, const QString& settingsPath)
{
    if (!option.isEmpty())
        return LogbookLocation(option);
    const QString environment = qEnvironmentVariable(Environment);
    if (!environment.trimmed().isEmpty())
        return LogbookLocation(environment);
    ConfigFile settings(settingsPath.isEmpty() ? ConfigFile::defaultPath() : settingsPath);
    settings.load();
    return LogbookLocation(settings.value(settingsSection(), settingsKey()));
}

void LogbookLocation::parseServer()
{
    const qsizetype schemeLength =
        m_text.startsWith(Scheme, Qt::CaseInsensitive) ? Scheme.size() : ShortScheme.size();
    QString rest = m_text.mid(schemeLength);
    QString query;
    if (const qsizetype at = rest.indexOf(u'?'); at >= 0) {
        query = rest.mid(at + 1);
        rest.truncate(at);
    }
    QString authority = rest;
    if (const qsizetype at = rest.indexOf(u'/'); at >= 0) {
        m_database = decoded(rest.mid(at + 1));
        authority.truncate(at);
    }

    const QString passwordAdvice =
        tr("the logbook %1 holds a password; a password is never stored with the logbook's "
           "place: give it in ~/.pgpass (HOST:PORT:DATABASE:USER:PASSWORD, mode 0600), in "
           "PGPASSWORD or a service file, and name the server without it");
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
        const QString userInfo = authority.left(at);
        authority = authority.mid(at + 1);
        if (userInfo.contains(u':')) {
            const QString user = decoded(userInfo.section(u':', 0, 0));
            // Shown without what followed the colon.
            m_text = schemeLength == Scheme.size() ? Scheme : ShortScheme;
            m_text += user + QStringLiteral(":***@") + rest.mid(at + 1);
            m_problem = passwordAdvice.arg(m_text);
            return;
        }
        m_user = decoded(userInfo);
    }
    QString portText;
    if (authority.startsWith(u'[')) {
        const qsizetype end = authority.indexOf(u']');
        if (end < 0) {
            m_problem = tr("the logbook %1 has an address without its closing ]").arg(m_text);
            return;
        }
        m_host = authority.mid(1, end - 1);
        if (authority.mid(end + 1).startsWith(u':'))
            portText = authority.mid(end + 2);
    } else if (authority.contains(u',')) {
        // Several hosts: libpq tries them in turn, each with its own port.
        m_options += QStringLiteral(" host=") + quoted(decoded(authority));
    } else {
        if (const qsizetype colon = authority.lastIndexOf(u':'); colon >= 0) {
            portText = authority.mid(colon + 1);
            authority.truncate(colon);
        }
        m_host = decoded(authority);
    }
    if (!portText.isEmpty()) {
        bool number = false;
        m_port = portText.toInt(&number);
        if (!number || m_port <= 0 || m_port > 65535) {
            m_problem = tr("the logbook %1 has no port %2").arg(m_text, portText);
            return;
        }
    }

    // The query: libpq's own keywords, passed on (sslmode among them, so the server is
    // checked as the team asked).
    bool timeoutGiven = false;
    bool userTimeoutGiven = false;
    bool nameGiven = false;
    bool serverOptionsGiven = false;
    static const QRegularExpression keyName(QStringLiteral("^[a-z_]+$"));
    for (const QString& pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const QString key = decoded(pair.section(u'=', 0, 0));
        const QString value = decoded(pair.section(u'=', 1));
        if (key == u"password") {
            m_text = m_text.left(m_text.indexOf(u'?'));
            m_problem = passwordAdvice.arg(m_text);
            return;
        }
        if (!keyName.match(key).hasMatch()) {
            m_problem = tr("the logbook %1 has a setting %2 that libpq does not know")
                            .arg(m_text.left(m_text.indexOf(u'?')), key);
            return;
        }
        // Qt hands the options to libpq with every ; made a blank.
        if (value.contains(u';')) {
            m_problem = tr("the logbook %1: the value of %2 may not hold a ;").arg(m_text, key);
            return;
        }
        if (key == u"dbname")
            m_database = value;
        else if (key == u"user")
            m_user = value;
        else
            m_options += u' ' + key + u'=' + quoted(value);
        timeoutGiven = timeoutGiven || key == u"connect_timeout";
        userTimeoutGiven = userTimeoutGiven || key == u"tcp_user_timeout";
        nameGiven = nameGiven || key == u"application_name";
        serverOptionsGiven = serverOptionsGiven || key == u"options";
    }
    // A server out of reach never holds up a transfer for long: the connection gives up after
    // a few seconds, and so does a statement whose data the network stops acknowledging.
    if (!timeoutGiven)
        m_options += QStringLiteral(" connect_timeout=%1").arg(ConnectTimeoutSeconds);
    if (!userTimeoutGiven)
        m_options += QStringLiteral(" tcp_user_timeout=%1").arg(ConnectTimeoutSeconds * 1000);
    if (!nameGiven)
        m_options += QStringLiteral(" application_name=NUV_Ini");
    // Nor a statement that waits on another session.
    if (!serverOptionsGiven)
        m_options +=
            QStringLiteral(" options='-c statement_timeout=%1'").arg(ConnectTimeoutSeconds * 2000);
    m_options = m_options.trimmed();
}
