// Every catalogue is complete: lupdate brings a copy of it up to date with today's sources,
// and the copy may hold no entry without a finished translation. The translations keep the
// placeholders and mnemonics of their source texts.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// One message of a catalogue. The type is empty for a finished translation; otherwise it holds the
// attribute's word, such as "unfinished" or "vanished".
struct Entry
{
    QString context;
    QString source;
    QString translation;
    QString type;
};

// Reads the XML as a stream. A context's name comes before its messages, so the last name seen
// belongs to each message that follows. A file that cannot be opened or parsed ends the test
// program.
QList<Entry> readCatalogue(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QList<Entry> entries;
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            // Starts afresh, so no text of the previous message can carry over.
            entry = Entry{context, {}, {}, {}};
        } else if (xml.name() == u"source") {
            entry.source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            // Plural translations keep their forms in child elements, which readElementText would
            // otherwise report as an error. The translation follows the source within a message,
            // so the entry is complete here.
            entry.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            entries << entry;
        }
    }
    // An error also ends the loop above, so a broken file must be told apart from a finished one.
    if (xml.hasError())
        qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    return entries;
}

QStringList placeholders(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%L?\\d+"));
    QStringList found;
    for (const QRegularExpressionMatch& match : marker.globalMatch(text))
        found << match.captured();
    // Sorted, because a translation may change the word order: "%2 of %1" matches "%1: %2".
    // Repeats are kept, so a marker used twice must appear twice.
    found.sort();
    return found;
}

bool hasMnemonic(const QString& text)
{
    // A doubled ampersand shows as a plain one and is no mnemonic: "A && B" has none, "A && &B"
    // has one.
    return QString(text).remove(QStringLiteral("&&")).contains(u'&');
}

} // namespace

class TestCatalogues : public QObject
{
    Q_OBJECT

private slots:
    void catalogueIsComplete_data();
    void catalogueIsComplete();
};

void TestCatalogues::catalogueIsComplete_data()
{
    QTest::addColumn<QString>("catalogue");
    // The build passes the paths as one string separated by bars; each becomes a row named after
    // its file.
    for (const QString& path : QStringLiteral(NUV_TS_FILES).split(u'|'))
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
}

void TestCatalogues::catalogueIsComplete()
{
    QFETCH(QString, catalogue);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString copy = work.filePath(QFileInfo(catalogue).fileName());
    QVERIFY(QFile::copy(catalogue, copy));
    // The copy takes over the original's permissions, and lupdate must be able to write to it even
    // if the sources are read-only.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

    QProcess lupdate;
    // Puts error output with the rest, so the failure message below shows both.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments = QStringLiteral(NUV_LUPDATE_OPTIONS).split(u'|');
    arguments << QStringLiteral("@" NUV_TRANSLATED_SOURCES_FILE) << QStringLiteral("-ts") << copy;
    lupdate.start(QStringLiteral(NUV_LUPDATE), arguments);
    // Also false when the program could not be started.
    QVERIFY(lupdate.waitForFinished(60000));
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAll().constData());

    QStringList problems;
    const QList<Entry> entries = readCatalogue(copy);
    // Without this, a catalogue with no entries would pass as complete.
    QVERIFY(!entries.isEmpty());
    for (const Entry& entry : entries) {
        const QString where = entry.context + QStringLiteral(": \"") + entry.source + u'"';
        // The order of the branches counts: a missing text is reported first, then entries whose
        // source text is gone are passed over, and the remaining ones have their markers compared.
        if (entry.type == u"unfinished" || entry.translation.isEmpty())
            problems << QStringLiteral("untranslated ") + where;
        else if (entry.type == u"vanished" || entry.type == u"obsolete")
            continue;
        else if (placeholders(entry.source) != placeholders(entry.translation))
            problems << QStringLiteral("placeholders differ in ") + where;
        else if (hasMnemonic(entry.source) != hasMnemonic(entry.translation))
            problems << QStringLiteral("mnemonic missing or extra in ") + where;
    }
    // Problems are gathered first, so one run lists them together.
    QVERIFY2(problems.isEmpty(),
             qPrintable(problems.join(u'\n') +
                        QStringLiteral("\n(build the update_translations target, then "
                                       "translate in %1)")
                            .arg(catalogue)));
}

QTEST_GUILESS_MAIN(TestCatalogues)
#include "tst_catalogues.moc"
