// Prints, for each file name, the MIME type, its icon name and its comment as the shared MIME
// database gives them from the name alone (the way a file manager lists a folder).
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QMimeDatabase database;
    QTextStream out(stdout);
    const QStringList names = QCoreApplication::arguments().mid(1);
    for (const QString& name : names) {
        const QMimeType type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        out << name << '\t' << type.name() << '\t' << type.iconName() << '\t' << type.comment()
            << '\n';
    }
    return 0;
}
