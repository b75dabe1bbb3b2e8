#include "StationBook.h"

#include "PortLikeName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

namespace {

const QString PortKey = QStringLiteral("port");
const QString NoteKey = QStringLiteral("note");

QString tr(const char* text)
{
    return QCoreApplication::translate("StationBook", text);
}

// Names are compared as they look: a letter typed as one character or as a letter and its
// accent is the same name.
QString normal(const QString& name)
{
    return name.normalized(QString::NormalizationForm_C);
}

// Letters and digits of any script, and - _ . (a name is also a file name and a section
// header).
bool nameCharacter(char32_t c)
{
    // Takes a whole code point, not a QChar, so that a letter beyond U+FFFF is judged as one
    // letter instead of two surrogates.
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'-' || c == U'_' || c == U'.';
}

// setRows() passes each row through this before it compares or writes, so outer blanks never reach
// the file and a name is in the form find() looks for.
Station normalStation(const Station& station)
{
    return {normal(station.name.trimmed()), station.port.trimmed(), station.note.trimmed()};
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
    m_changedMeanwhile = false;
    m_saveProblem.clear();
    // Cleared first, because readable() goes by this text alone: a book refused once becomes
    // usable again when a later load succeeds.
    m_fileProblem.clear();
    const RegularFile::Contents contents = RegularFile::read(m_path);
    switch (contents.state) {
    case RegularFile::Contents::State::Read:
        m_text = IniText(contents.bytes);
        // The exact bytes are kept, not the parsed lines, for save() to hand to
        // RegularFile::replace.
        m_base = {RegularFile::Base::Kind::Bytes, contents.bytes};
        break;
    case RegularFile::Contents::State::Absent:
        m_text = IniText();
        m_base = {RegularFile::Base::Kind::Nothing, {}};
        break;
    case RegularFile::Contents::State::Refused:
        m_text = IniText();
        // m_base is not touched here; save() stops at readable() before it would use it.
        m_fileProblem = contents.problem;
        break;
    }
    // Has to run before the file's own problem is added, since it clears m_problems.
    interpret();
    if (!m_fileProblem.isEmpty())
        m_problems.prepend(
            tr("%1: %2; it is left alone and no station is read").arg(m_path, m_fileProblem));
}

// Rebuilds all that is derived from m_text in one pass over its lines. A station is collected in
// section and station while its lines go by, and joins the lists only when the next header or the
// end of the text closes it.
void StationBook::interpret()
{
    m_stations.clear();
    m_sections.clear();
    m_unused.clear();
    m_problems.clear();
    // Collected with their line numbers and sorted at the end: a missing port is noticed only when
    // the section closes, but is reported at its header, which may stand above problems already
    // found.
    QList<std::pair<qsizetype, QString>> found;
    const auto report = [&found](qsizetype line, const QString& what) {
        found.append({line, what});
    };

    // Outside holds before the first header, Using within a section whose name was accepted,
    // Skipping within one that was refused. Lines in a skipped section are not reported one by
    // one, as its header already was.
    enum class State
    {
        Outside,
        Using,
        Skipping
    };
    State state = State::Outside;
    // Takes each accepted name, even if its section later proves to have no port; a second section
    // of that name is refused all the same.
    QHash<QString, qsizetype> headerLine;
    Section section;
    Station station;
    // The first reason for a name is the one kept for resolve(); problems() still gets them all.
    // Line numbers count from 0 inside and are shown from 1.
    const auto unused = [&](qsizetype line, const QString& name, const QString& why) {
        report(line, why);
        if (!name.isEmpty() && !m_unused.contains(name))
            m_unused.insert(name, tr("line %1: %2").arg(line + 1).arg(why));
    };
    // Called at each line that opens a section and once after the loop; without that last call the
    // final station of the file would be lost. An empty "port=" counts as no port.
    const auto finish = [&] {
        if (state != State::Using)
            return;
        if (station.port.isEmpty())
            unused(section.header, station.name,
                   tr("station \"%1\" has no port; it is not used").arg(station.name));
        else {
            m_stations.append(station);
            m_sections.append(section);
        }
    };

    for (qsizetype i = 0; i < m_text.size(); ++i) {
        const IniText::Line& line = m_text.line(i);
        // A broken line that opens a section ends the one before it too; otherwise the entries
        // below it would be taken for the previous station's.
        if (line.kind == IniText::Line::Kind::Header || line.opensSection) {
            finish();
            state = State::Skipping;
            if (line.kind != IniText::Line::Kind::Header) {
                report(i, tr("%1; its section is not used").arg(line.problem));
                continue;
            }
            const QString name = normal(line.name);
            // Only the name is judged here: the "-" gets past the test for a port, which finish()
            // makes later, and the empty list leaves duplicates to the next test, which can name
            // the line.
            QString problem = check({name, QStringLiteral("-"), {}}, {});
            if (problem.isEmpty() && headerLine.contains(name))
                problem = tr("station \"%1\" is already named on line %2")
                              .arg(name)
                              .arg(headerLine.value(name) + 1);
            if (!problem.isEmpty()) {
                unused(i, name, tr("%1; its section is not used").arg(problem));
                continue;
            }
            headerLine.insert(name, i);
            state = State::Using;
            // -1 means the section has no such line; setRows() relies on this to choose between
            // inserting a note and changing one.
            section = {i, -1, -1};
            station = {name, {}, {}};
            continue;
        }
        switch (line.kind) {
        case IniText::Line::Kind::Blank:
        case IniText::Line::Kind::Comment:
        case IniText::Line::Kind::Header:
            break;
        case IniText::Line::Kind::Broken:
            if (state != State::Skipping)
                report(i, line.problem);
            break;
        case IniText::Line::Kind::Entry:
            if (state == State::Outside) {
                report(i, tr("a line outside a station's section"));
            } else if (state == State::Using) {
                qsizetype* where = line.key == PortKey   ? &section.port
                                   : line.key == NoteKey ? &section.note
                                                         : nullptr;
                if (!where)
                    report(i, tr("unknown key \"%1\" (port and note are known)").arg(line.key));
                else if (*where >= 0)
                    report(i, tr("%1 is already given on line %2; this line is not used")
                                  .arg(line.key)
                                  .arg(*where + 1));
                else {
                    *where = i;
                    (line.key == PortKey ? station.port : station.note) = line.value;
                }
            }
            break;
        }
    }
    finish();
    // Stable, so that two reports on one line keep the order in which they were made.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, what] : std::as_const(found))
        m_problems.append(QStringLiteral("%1:%2: %3").arg(m_path).arg(line + 1).arg(what));
}

bool StationBook::save()
{
    m_changedMeanwhile = false;
    m_saveProblem.clear();
    if (!readable()) {
        m_saveProblem = tr("%1: %2; it is not written").arg(m_path, m_fileProblem);
        return false;
    }
    // The folder may not exist before the first save; mkpath also succeeds when it is already
    // there.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_saveProblem = tr("%1: the folder %2 cannot be made").arg(m_path, folder);
        return false;
    }
    const QByteArray bytes = m_text.bytes();
    const RegularFile::Outcome outcome = RegularFile::replace(m_path, bytes, m_base);
    switch (outcome.state) {
    case RegularFile::Outcome::State::Written:
        // What was just written becomes the new base, so a further save needs no load() in
        // between.
        m_base = {RegularFile::Base::Kind::Bytes, bytes};
        return true;
    case RegularFile::Outcome::State::Changed:
        // m_base stays as it was, so another save is held against the same old contents until
        // load() takes up the new ones.
        m_changedMeanwhile = true;
        break;
    case RegularFile::Outcome::State::Failed:
        break;
    }
    m_saveProblem = QStringLiteral("%1: %2").arg(m_path, outcome.problem);
    return false;
}

// The pointer leads into m_stations and is good only until the next load() or setRows(), which
// rebuild that list. Only the wanted name needs normalizing; interpret() stored the others that
// way.
const Station* StationBook::find(const QString& name) const
{
    const QString wanted = normal(name);
    for (const Station& station : m_stations)
        if (station.name == wanted)
            return &station;
    return nullptr;
}

// Changes m_text only, so m_sections no longer fits from this header down; setRows() copes by
// working upwards.
void StationBook::removeSection(qsizetype header)
{
    // The header and the station's own key lines up to its last one, and the blank lines
    // among them; a comment or a broken line there is the person's and stays.
    qsizetype last = header;
    // Finds the last entry, which bounds what may go; comments and blank lines after it, such as a
    // heading for the next station, stay.
    for (qsizetype i = header + 1;
         i < m_text.size() && m_text.line(i).kind != IniText::Line::Kind::Header &&
         !m_text.line(i).opensSection;
         ++i)
        if (m_text.line(i).kind == IniText::Line::Kind::Entry)
            last = i;
    for (qsizetype i = last; i > header; --i) {
        const IniText::Line::Kind kind = m_text.line(i).kind;
        if (kind == IniText::Line::Kind::Entry || kind == IniText::Line::Kind::Blank)
            m_text.remove(i, 1);
    }
    m_text.remove(header, 1);
    // One of the blank lines around it goes too, so no gap of two is left.
    if (header > 0 && m_text.line(header - 1).kind == IniText::Line::Kind::Blank &&
        (header == m_text.size() || m_text.line(header).kind == IniText::Line::Kind::Blank))
        m_text.remove(header - 1, 1);
}

// Sorts the rows into edits and additions, edits or removes the existing sections in place, then
// appends the new ones. Rows are not checked here, so the caller must have done it.
void StationBook::setRows(const QList<Row>& rows)
{
    QHash<QString, Station> edits; // by the name the station has in the book
    QList<Station> added;
    for (const Row& row : rows) {
        // A row whose former name is no longer in the book, or was claimed by an earlier row, is
        // added as a new station instead of being dropped.
        const QString former = normal(row.formerName);
        if (!former.isEmpty() && find(former) && !edits.contains(former))
            edits.insert(former, normalStation(row.station));
        else
            added.append(normalStation(row.station));
    }

    // From the last station up, so the lines of those still to come stay where they are.
    for (qsizetype k = m_sections.size() - 1; k >= 0; --k) {
        const Section& at = m_sections[k];
        const Station& old = m_stations[k];
        // Looked up by the old name, so two stations can swap names in one call: each section
        // still finds its own row.
        const auto edit = edits.constFind(old.name);
        if (edit == edits.cend()) {
            removeSection(at.header);
            continue;
        }
        const Station& now = *edit;
        if (now.name != old.name)
            m_text.setHeader(at.header, now.name);
        // at.port is a real line here, since interpret() admits no station without a port.
        if (now.port != old.port)
            m_text.setValue(at.port, now.port);
        // The note comes last because only this step can change the number of lines; header and
        // port are written while their numbers still hold. An emptied note loses its line instead
        // of leaving "note=".
        if (now.note != old.note) {
            if (at.note < 0)
                m_text.insert(at.port + 1, {NoteKey + u'=' + now.note});
            else if (now.note.isEmpty())
                m_text.remove(at.note, 1);
            else
                m_text.setValue(at.note, now.note);
        }
    }
    for (const Station& station : std::as_const(added)) {
        QStringList lines;
        // Looks at the text as it stands now, so each new station is set off by a blank line, also
        // from one added just before it.
        if (m_text.size() > 0 && m_text.line(m_text.size() - 1).kind != IniText::Line::Kind::Blank)
            lines << QString();
        lines << u'[' + station.name + u']' << PortKey + u'=' + station.port;
        if (!station.note.isEmpty())
            lines << NoteKey + u'=' + station.note;
        m_text.insert(m_text.size(), lines);
    }
    // The line numbers in m_sections are out of date after these edits; this finds them anew.
    interpret();
}

// A name the book does not know gets an empty formerName and so becomes a new station. A rename
// cannot be expressed this way: it would remove the old section and add another at the end.
void StationBook::setStations(const QList<Station>& stations)
{
    QList<Row> rows;
    for (const Station& station : stations)
        rows.append({find(station.name) ? station.name : QString(), station});
    setRows(rows);
}

// Merges three states: before, as the editor read it, edited, as it left it, and m_stations, as
// the book is now. The first loop follows the present book, the second adds what has no place
// there. Nothing is changed; the result is meant for setRows().
QList<StationBook::Row> StationBook::carryOver(const QList<Station>& before,
                                               const QList<Row>& edited) const
{
    // Names are looked up exactly as given, without normalizing, so before and formerName must
    // carry them as the book handed them out.
    QHash<QString, Station> read;
    for (const Station& station : before)
        read.insert(station.name, station);
    QHash<QString, const Row*> byFormer;
    for (const Row& row : edited)
        if (!row.formerName.isEmpty())
            byFormer.insert(row.formerName, &row);

    QList<Row> rows;
    QSet<QString> present;
    for (const Station& now : m_stations) {
        present.insert(now.name);
        if (!read.contains(now.name)) {
            rows.append({now.name, now}); // added meanwhile
            continue;
        }
        // No row means the editor deleted the station. Otherwise, if the editor read port A and
        // left it while the book now says B, B stays; if it typed C, C wins over B.
        const Row* row = byFormer.value(now.name);
        if (!row)
            continue; // removed in the editor
        // An edit of the editor's wins; a station it left alone takes what was done meanwhile.
        rows.append({now.name, row->station == read.value(now.name) ? now : row->station});
    }
    // New rows go through as they are. A station that vanished meanwhile returns only if it was
    // edited here, with an empty formerName, as the book has no section left to edit.
    for (const Row& row : edited) {
        if (row.formerName.isEmpty())
            rows.append(row);
        else if (!present.contains(row.formerName) && row.station != read.value(row.formerName))
            rows.append({{}, row.station}); // removed meanwhile, but edited here: kept
    }
    return rows;
}

// The book is asked first, so a station whose name looks like a port hides that port. For an
// unknown name the reason nearest the cause is given: an unreadable book, then a section that was
// refused, then no such name.
StationBook::Resolution StationBook::resolve(const QString& name) const
{
    if (const Station* station = find(name))
        return {Resolution::Kind::Station, station->name, station->port, {}};
    if (PortLikeName::matches(name))
        return {Resolution::Kind::Port, nameForPort(name), name, {}};
    Resolution unknown;
    if (!readable())
        unknown.problem = tr("'%1' is no port, and the station book %2 cannot be read: %3")
                              .arg(name, m_path, m_fileProblem);
    else if (m_unused.contains(normal(name)))
        unknown.problem = tr("station '%1' in %2 cannot be used (%3)")
                              .arg(name, m_path, m_unused.value(normal(name)));
    else
        unknown.problem = tr("no station or port named '%1' (the stations are in %2; %3)")
                              .arg(name, m_path, PortLikeName::description());
    return unknown;
}

QString StationBook::check(const Station& station, const QList<Station>& others)
{
    // As the book keeps it: blanks around the name are no part of it.
    const QString name = normal(station.name.trimmed());
    if (name.isEmpty())
        return tr("a station needs a name");
    const QList<uint> characters = name.toUcs4();
    if (characters.size() > 40)
        return tr("a station's name has at most 40 characters");
    // The name becomes a file name (nuvctl read -o DIR) and a section header; the words of a
    // name a person writes ("Nord Hütte") are apart by one space.
    if (!std::all_of(characters.begin(), characters.end(),
                     [](uint c) { return nameCharacter(char32_t(c)) || c == U' '; }) ||
        name.contains(QStringLiteral("  ")) || name.startsWith(u'.') || name.startsWith(u'-'))
        return tr("a station's name takes letters, digits, single spaces, - _ and . (not "
                  "first), not “%1”")
            .arg(name);
    if (station.port.trimmed().isEmpty())
        return tr("station “%1” needs a port").arg(name);
    if (station.port.contains(u'\n') || station.note.contains(u'\n'))
        return tr("a port or note is one line");
    for (const Station& other : others)
        if (normal(other.name.trimmed()) == name)
            return tr("there is a station “%1” already").arg(name);
    return {};
}

// Uses the same test as resolve(), so a port accepted here is also recognized when it is typed in
// place of a station's name.
QString StationBook::checkPort(const QString& port)
{
    if (PortLikeName::matches(port.trimmed()))
        return {};
    return tr("\"%1\" would be taken for a station's name: %2")
        .arg(port.trimmed(), PortLikeName::description());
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
        // Empty when the path ends in a slash; the last line then supplies "port".
        name = QFileInfo(port).fileName();
    }
    QString safe;
    for (const uint code : normal(name).toUcs4()) {
        const auto c = char32_t(code);
        safe += nameCharacter(c) ? QString::fromUcs4(&c, 1) : QStringLiteral("_");
    }
    // Replaces each leading dot, so "..a" becomes "__a"; a name made here does not begin with a
    // dot.
    while (safe.startsWith(u'.'))
        safe.replace(0, 1, u'_');
    return safe.isEmpty() ? QStringLiteral("port") : safe;
}
