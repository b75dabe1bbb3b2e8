#include "DriftCheck.h"

#include "ChangedFields.h"
#include "ExitStatus.h"
#include "ParameterReport.h"

#include <QJsonArray>

namespace {

QString stateKey(DriftCheck::State state)
{
    switch (state) {
    case DriftCheck::State::Same:
        return QStringLiteral("same");
    case DriftCheck::State::Differs:
        return QStringLiteral("differs");
    case DriftCheck::State::Unreachable:
        return QStringLiteral("unreachable");
    case DriftCheck::State::NeverWritten:
        break;
    }
    return QStringLiteral("never written");
}

QString statusWord(int status)
{
    switch (status) {
    case ExitStatus::Check::Same:
        return QStringLiteral("OK");
    case ExitStatus::Check::Differs:
        return QStringLiteral("WARNING");
    case ExitStatus::Check::Unreachable:
        return QStringLiteral("CRITICAL");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

} // namespace

DriftCheck::Station DriftCheck::compared(const QString& name, const QString& port,
                                         const ParameterSet& reference, const ParameterSet& held,
                                         const QString& putBack)
{
    Station station;
    station.name = name;
    station.port = port;
    station.state = State::Same;
    station.changed = changedFields(reference, held);
    if (!station.changed.isEmpty()) {
        station.state = State::Differs;
        station.differences = ParameterReport::differences(reference, held);
        station.putBack = putBack;
    }
    return station;
}

DriftCheck::Station DriftCheck::unreachable(const QString& name, const QString& port,
                                            const QString& text, bool stopped)
{
    Station station;
    station.name = name;
    station.port = port;
    station.state = State::Unreachable;
    station.text = text;
    station.stopped = stopped;
    return station;
}

DriftCheck::Station DriftCheck::neverWritten(const QString& name, const QString& port,
                                             const QString& note)
{
    Station station;
    station.name = name;
    station.port = port;
    station.state = State::NeverWritten;
    station.text = note;
    return station;
}

int DriftCheck::exitStatus() const
{
    // The status numbers cannot be compared for the worst: one station that differs (1) and one
    // never written (3) give Differs, not Unknown. Hence a flag for each state, asked in order of
    // weight. An empty list is Unknown, as nothing was compared.
    bool unreachable = false;
    bool differs = false;
    bool unknown = false;
    for (const Station& s : m_stations) {
        if (s.stopped)
            return ExitStatus::Stopped;
        unreachable = unreachable || s.state == State::Unreachable;
        differs = differs || s.state == State::Differs;
        unknown = unknown || s.state == State::NeverWritten;
    }
    return unreachable                       ? ExitStatus::Check::Unreachable
           : differs                         ? ExitStatus::Check::Differs
           : unknown || m_stations.isEmpty() ? ExitStatus::Check::Unknown
                                             : ExitStatus::Check::Same;
}

QString DriftCheck::summary() const
{
    // Indexed by the enumerator's value, so the size has to grow with State.
    int counts[4] = {};
    for (const Station& s : m_stations)
        ++counts[int(s.state)];
    const int same = counts[int(State::Same)];
    const int differs = counts[int(State::Differs)];
    const int unreachable = counts[int(State::Unreachable)];
    const int never = counts[int(State::NeverWritten)];
    QStringList parts;
    if (unreachable)
        parts << QStringLiteral("%1 unreachable").arg(unreachable);
    if (differs)
        parts << QStringLiteral("%1 %2").arg(differs).arg(differs == 1 ? QLatin1String("differs")
                                                                       : QLatin1String("differ"));
    if (never)
        parts << QStringLiteral("%1 never written").arg(never);
    parts << QStringLiteral("%1 same").arg(same);
    // The two strings fill %1 and %2 together, then each number takes the lowest marker left, so
    // the order of the calls matters. Two stations that differ and one that is the same give "NUV
    // WARNING - 2 differ, 1 same | same=1 differs=2 unreachable=0 never_written=0". A stopped
    // check reads UNKNOWN here, though its exit status is 130.
    return QStringLiteral("NUV %1 - %2 | same=%3 differs=%4 unreachable=%5 never_written=%6")
        .arg(statusWord(exitStatus() == ExitStatus::Stopped ? ExitStatus::Check::Unknown
                                                            : exitStatus()),
             parts.join(QStringLiteral(", ")))
        .arg(same)
        .arg(differs)
        .arg(unreachable)
        .arg(never);
}

QString DriftCheck::text() const
{
    QString text = summary() + u'\n';
    for (const Station& s : m_stations) {
        text += s.name + u'\t' + stateKey(s.state);
        QString detail =
            s.state == State::Differs ? s.differences.join(QStringLiteral("; ")) : s.text;
        detail.replace(u'\n', u' ');
        if (!detail.isEmpty())
            text += u'\t' + detail;
        if (s.state == State::Differs && !s.putBack.isEmpty())
            text += QStringLiteral("\tput back: ") + s.putBack;
        text += u'\n';
    }
    return text;
}

QJsonObject DriftCheck::json() const
{
    QJsonArray stations;
    for (const Station& s : m_stations) {
        QJsonObject station{{QStringLiteral("station"), s.name},
                            {QStringLiteral("port"), s.port},
                            {QStringLiteral("state"), stateKey(s.state)}};
        if (s.state == State::Differs) {
            station.insert(QStringLiteral("changed"), QJsonArray::fromStringList(s.changed));
            station.insert(QStringLiteral("differences"),
                           QJsonArray::fromStringList(s.differences));
            if (!s.putBack.isEmpty())
                station.insert(QStringLiteral("put_back"), s.putBack);
        }
        if (!s.text.isEmpty())
            station.insert(QStringLiteral("result"), s.text);
        stations.append(station);
    }
    return {{QStringLiteral("status"), exitStatus()},
            {QStringLiteral("summary"), summary()},
            {QStringLiteral("stations"), stations}};
}

QString DriftCheck::couldNotRun(const QString& why)
{
    QString line = why;
    line.replace(u'\n', u' ');
    return QStringLiteral("NUV UNKNOWN - %1").arg(line);
}
