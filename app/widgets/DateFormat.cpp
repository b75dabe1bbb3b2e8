/*
 * Rewrites a locale's short date pattern in one pass, giving the year four digits and copying
 * everything else as it stands.
 */
#include "DateFormat.h"

#include <QLocale>

QString DateFormat::shortWithFullYear(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        // Quoted text is literal, so a 'y' in it stays; dd.MM.yy becomes dd.MM.yyyy.
        if (quoted || c != u'y') {
            result += c;
            ++i;
            continue;
        }
        // A run of 'y' is the year, whatever its length.
        while (i < format.size() && format.at(i) == u'y')
            ++i;
        result += QStringLiteral("yyyy");
    }
    return result;
}
