#include "StationBook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>

namespace {

const QString PortKey = QStringLiteral("port");
const QString NoteKey = QStringLiteral("note");

QString tr(const char* text)
{
    return QCoreApplication::translate("StationBook", text);
}

bool isComment(const QString& line)
{
    return line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#');
}

// QSettings reads "a, b" as a list; a note is one text.
QString text(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

bool nameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'_' || c == u'.';
}

} // namespace

QString StationBook::defaultPath()
{
    // The generic location, not the program's own: the window and nuvctl share the file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/NUV_Ini/stations.ini");
}

StationBook::StationBook(QString path) : m_path(std::move(path)) {}

void StationBook::load()
{
    m_stations.clear();
    m_problems.clear();
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_problems << QStringLiteral("%1: %2").arg(m_path, file.errorString());
        return;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    file.close();

    // Every line is checked here, so a problem can name its line; only the sound lines go on
    // to Qt's INI reader, which reads the values (quotes, escapes) as it writes them.
    const auto report = [&](qsizetype index, const QString& what) {
        m_problems << QStringLiteral("%1:%2: %3").arg(m_path).arg(index + 1).arg(what);
    };
    QByteArray sound;
    QHash<QString, qsizetype> headerLine;
    bool inSection = false;
    bool skipping = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (isComment(line))
            continue;
        if (line.startsWith(u'[')) {
            const QString name =
                line.endsWith(u']') ? line.mid(1, line.size() - 2).trimmed() : QString();
            QString problem = line.endsWith(u']') ? check({name, QStringLiteral("-"), {}}, {})
                                                  : tr("a section header needs a closing ]");
            if (problem.isEmpty() && headerLine.contains(name))
                problem = tr("station \"%1\" is already named on line %2")
                              .arg(name)
                              .arg(headerLine.value(name) + 1);
            if (!problem.isEmpty()) {
                report(i, problem + tr("; its section is skipped"));
                skipping = true;
                continue;
            }
            headerLine.insert(name, i);
            inSection = true;
            skipping = false;
            sound += '[' + name.toUtf8() + "]\n";
            continue;
        }
        if (skipping)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? QString() : line.left(eq).trimmed();
        if (!inSection)
            report(i, tr("a line outside a station's section"));
        else if (eq < 0)
            report(i, tr("not a line of the form key=value"));
        else if (key != PortKey && key != NoteKey)
            report(i, tr("unknown key \"%1\" (port and note are known)").arg(key));
        else
            sound += line.toUtf8() + '\n';
    }

    QTemporaryFile copy;
    if (!copy.open() || copy.write(sound) != sound.size() || !copy.flush()) {
        m_problems << QStringLiteral("%1: %2").arg(m_path, copy.errorString());
        return;
    }
    QSettings settings(copy.fileName(), QSettings::IniFormat);
    // Every sound header counts, keys or none (Qt lists only sections that have keys).
    for (auto it = headerLine.cbegin(); it != headerLine.cend(); ++it) {
        const QString& name = it.key();
        settings.beginGroup(name);
        Station station{name, text(settings.value(PortKey)).trimmed(),
                        text(settings.value(NoteKey))};
        settings.endGroup();
        if (station.port.isEmpty()) {
            report(headerLine.value(name), tr("station \"%1\" has no port").arg(name));
            continue;
        }
        m_stations << station;
    }
    std::sort(m_stations.begin(), m_stations.end(),
              [](const Station& a, const Station& b) { return a.name < b.name; });
}

bool StationBook::save()
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    // Written aside, then put in place: a reader never sees half a book.
    QTemporaryFile written(m_path + QStringLiteral(".XXXXXX"));
    if (!written.open())
        return false;
    written.close();
    {
        QSettings settings(written.fileName(), QSettings::IniFormat);
        settings.clear();
        for (const Station& station : std::as_const(m_stations)) {
            settings.beginGroup(station.name);
            settings.setValue(PortKey, station.port);
            if (!station.note.isEmpty())
                settings.setValue(NoteKey, station.note);
            settings.endGroup();
        }
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    QFile::remove(m_path);
    if (!QFile::rename(written.fileName(), m_path))
        return false;
    written.setAutoRemove(false);
    return true;
}

void StationBook::setStations(QList<Station> stations)
{
    m_stations = std::move(stations);
    std::sort(m_stations.begin(), m_stations.end(),
              [](const Station& a, const Station& b) { return a.name < b.name; });
}

const Station* StationBook::find(const QString& name) const
{
    for (const Station& station : m_stations)
        if (station.name == name)
            return &station;
    return nullptr;
}

QString StationBook::check(const Station& station, const QList<Station>& others)
{
    const QString& name = station.name;
    if (name.isEmpty())
        return tr("a station needs a name");
    if (name.size() > 40)
        return tr("a station's name has at most 40 characters");
    // The name becomes a file name (nuvctl read -o DIR) and a section header.
    if (!std::all_of(name.begin(), name.end(), nameCharacter) || name.startsWith(u'.') ||
        name.startsWith(u'-'))
        return tr("a station's name takes letters A-Z, digits, - _ and . (not first), not "
                  "\"%1\"")
            .arg(name);
    // Qt's INI reader keeps this section for keys outside any station.
    if (name.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return tr("\"%1\" cannot name a station").arg(name);
    if (station.port.trimmed().isEmpty())
        return tr("station \"%1\" needs a port").arg(name);
    if (station.port.contains(u'\n') || station.note.contains(u'\n'))
        return tr("a port or note is one line");
    for (const Station& other : others)
        if (other.name == name)
            return tr("there is a station \"%1\" already").arg(name);
    return {};
}

QString StationBook::nameForPort(const QString& port)
{
    static const QRegularExpression network(QStringLiteral("^[A-Za-z0-9+]+://(.*)$"));
    QString name;
    const QRegularExpressionMatch match = network.match(port);
    if (match.hasMatch()) {
        name = match.captured(1);
        name.replace(u':', u'_');
    } else {
        name = QFileInfo(port).fileName();
    }
    for (QChar& c : name)
        if (!nameCharacter(c))
            c = u'_';
    while (name.startsWith(u'.'))
        name.replace(0, 1, u'_');
    return name.isEmpty() ? QStringLiteral("port") : name;
}
