#include "SetReference.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

// The characters of a station's name in the book: letters and digits of any script, - _ .
const QString NamePattern = QStringLiteral("[\\p{L}\\p{N}\\p{M}._-]+");
const QString WhenPattern = QStringLiteral("latest|written|-[0-9]+|[0-9]{4}-[0-9]{2}-[0-9]{2}");

const QRegularExpression& referencePattern()
{
    // The group around %2 keeps the alternatives of WhenPattern together; without it each | would
    // split the whole pattern, and a bare date would match with no name before it.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("(%1)@(%2)").arg(NamePattern, WhenPattern)));
    return pattern;
}

// The longest way back a reference may ask for; far more sets than a logbook holds.
constexpr int MostBack = 1000000;

} // namespace

bool SetReference::isReference(QStringView text)
{
    return referencePattern().match(text).hasMatch();
}

std::optional<SetReference> SetReference::parse(const QString& text, QString& problem)
{
    const QRegularExpressionMatch match = referencePattern().match(text);
    if (!match.hasMatch()) {
        problem = tr("'%1' is not a set of the logbook: write NAME@latest, NAME@written, "
                     "NAME@-N or NAME@YYYY-MM-DD")
                      .arg(text);
        return std::nullopt;
    }
    return parse(match.captured(1), match.captured(2), problem);
}

std::optional<SetReference> SetReference::parse(const QString& station, const QString& when,
                                                QString& problem)
{
    static const QRegularExpression name(QRegularExpression::anchoredPattern(NamePattern));
    if (!name.match(station).hasMatch()) {
        problem = tr("'%1' is not a station's name").arg(station);
        return std::nullopt;
    }
    const QString written = station + u'@' + when;
    SetReference reference;
    // The book keeps names in one Unicode form; a name typed otherwise is the same name.
    reference.m_station = station.normalized(QString::NormalizationForm_C);
    if (when == u"latest")
        return reference;
    if (when == u"written") {
        reference.m_written = true;
        return reference;
    }
    static const QRegularExpression back(QStringLiteral("^-([0-9]+)$"));
    if (const QRegularExpressionMatch match = back.match(when); match.hasMatch()) {
        bool ok = false;
        const int count = match.captured(1).toInt(&ok);
        if (!ok || count > MostBack) {
            problem = tr("%1: no logbook goes back that far").arg(written);
            return std::nullopt;
        }
        reference.m_back = count;
        return reference;
    }
    static const QRegularExpression date(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (date.match(when).hasMatch()) {
        reference.m_day = QDate::fromString(when, QStringLiteral("yyyy-MM-dd"));
        if (!reference.m_day.isValid()) {
            problem = tr("%1: %2 is not a day of the calendar").arg(written, when);
            return std::nullopt;
        }
        return reference;
    }
    problem = tr("%1: after the @ comes latest, written, -N or a date YYYY-MM-DD").arg(written);
    return std::nullopt;
}

qint64 SetReference::dayStartMs() const
{
    // Means something only when beforeDay() is true. 1970-01-02 gives 86400000.
    return QDateTime(m_day, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
}

QString SetReference::text() const
{
    QString when;
    if (m_written)
        when = QStringLiteral("written");
    else if (beforeDay())
        when = m_day.toString(QStringLiteral("yyyy-MM-dd"));
    else if (m_back == 0)
        when = QStringLiteral("latest");
    else
        when = QStringLiteral("-%1").arg(m_back);
    return m_station + u'@' + when;
}
