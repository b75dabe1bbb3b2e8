#include "SendableSet.h"

#include "FieldProblems.h"

#include <QCoreApplication>
#include <QStringList>

namespace SendableSet {

QString refusal(const ParameterSet& set, const QString& name)
{
    const QList<FieldProblems::Problem> problems = FieldProblems::ofSet(set);
    if (problems.isEmpty())
        return {};
    QStringList lines;
    lines << QCoreApplication::translate("SendableSet",
                                         "The NUV cannot take the set for %1; nothing was sent:")
                 .arg(name);
    for (const FieldProblems::Problem& problem : problems)
        lines << QStringLiteral("  ") + problem.why;
    lines << QCoreApplication::translate("SendableSet", "Give --force to send it anyway.");
    return lines.join(u'\n');
}

} // namespace SendableSet
