/*
 * Finds the help document on disk and builds the address of one section in it. urlFor joins a
 * path, such as locate returns, with a keyword, such as keywordOf returns, and anchorFor turns
 * that keyword into the fragment. No state is kept, so locate looks at the disk anew on each call.
 */
#include "HelpFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

QStringList HelpFile::searchPaths(const QString& fileName)
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    QStringList paths{
        programDir.filePath(fileName),
        programDir.filePath(QStringLiteral("../share/nuv-ini/help/") + fileName),
    };
#ifdef NUV_HELP_INSTALL_DIR
    paths << QDir(QStringLiteral(NUV_HELP_INSTALL_DIR)).filePath(fileName);
#endif
    for (QString& path : paths)
        path = QDir::cleanPath(path);
    // Cleaned first, so that two spellings of one path compare equal and are listed once.
    paths.removeDuplicates();
    return paths;
}

QString HelpFile::locate(const QString& fileName)
{
    for (const QString& path : searchPaths(fileName))
        if (QFileInfo(path).isFile())
            return QFileInfo(path).absoluteFilePath();
    return {};
}

QString HelpFile::anchorFor(const QString& keyword)
{
    QString anchor;
    bool pendingDash = false;
    for (const QChar c : keyword.toLower()) {
        QString spelled;
        if (c == u'ä')
            spelled = QStringLiteral("ae");
        else if (c == u'ö')
            spelled = QStringLiteral("oe");
        else if (c == u'ü')
            spelled = QStringLiteral("ue");
        else if (c == u'ß')
            spelled = QStringLiteral("ss");
        else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            spelled = c;
        if (spelled.isEmpty()) {
            // Other characters only note a dash, and none before the first letter or digit; it is
            // written when the next one comes, so none trails: "K0 .. K8" gives "k0-k8".
            pendingDash = !anchor.isEmpty();
            continue;
        }
        if (pendingDash)
            anchor += u'-';
        pendingDash = false;
        anchor += spelled;
    }
    return anchor;
}

QString HelpFile::keywordOf(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const QVariant keyword = widget->property("helpKeyword");
        // An empty string is a valid value too and ends the climb.
        if (keyword.isValid())
            return keyword.toString();
    }
    return {};
}

QUrl HelpFile::urlFor(const QString& path, const QString& keyword)
{
    QUrl url = QUrl::fromLocalFile(path);
    if (!keyword.isEmpty())
        url.setFragment(anchorFor(keyword));
    return url;
}
