/*
 * Keeps an INI file as three parallel lists with one item per line: its raw text, its ending and
 * its parsed meaning. parse() derives the meaning from the text alone, and edits change the text
 * first and parse it again, so bytes() can rebuild the file by joining texts and endings. The
 * section-level value() and setValue() rest on find(), which yields either the entry or the place
 * where a new one belongs.
 */
#include "IniText.h"

#include <QCoreApplication>
#include <QStringDecoder>

namespace {

// IniText is no QObject, so its translation context is named by hand.
QString tr(const char* text)
{
    return QCoreApplication::translate("IniText", text);
}

// What goes into one line stays one line.
QByteArray oneLine(const QString& text)
{
    // Each break becomes a space: "a\nb" is stored as "a b" and cannot add a line of its own.
    QByteArray bytes = text.toUtf8();
    bytes.replace('\r', ' ').replace('\n', ' ');
    return bytes;
}

} // namespace

IniText::IniText(const QByteArray& bytes)
{
    qsizetype start = 0;
    // For "A=1\r\nB=2" the first pass yields "A=1" with the ending "\r\n"; the second runs to the
    // end of the bytes and yields "B=2" with an empty ending.
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline;
        QByteArray text = bytes.mid(start, end - start);
        QByteArray ending;
        if (newline >= 0) {
            ending = QByteArrayLiteral("\n");
            if (text.endsWith('\r')) {
                text.chop(1);
                ending.prepend('\r');
            }
        }
        // Parsed before the text is moved into its list.
        m_lines.append(parse(text));
        m_texts.append(std::move(text));
        m_endings.append(std::move(ending));
        start = end + 1;
    }
}

IniText::Line IniText::parse(const QByteArray& text)
{
    Line line;
    // (A byte order mark that an editor put first is no part of the line.)
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(text);
    if (decoder.hasError()) {
        line.kind = Line::Kind::Broken;
        line.problem = tr("not UTF-8 text");
        // A header that cannot be decoded still ends the section before it, so the entries below
        // it are not taken for that section's.
        line.opensSection = text.trimmed().startsWith('[');
        return line;
    }
    const QString trimmed = decoded.trimmed();
    const bool bracket = trimmed.startsWith(u'[');
    if (trimmed.isEmpty())
        return line;
    if (trimmed.startsWith(u';') || trimmed.startsWith(u'#')) {
        line.kind = Line::Kind::Comment;
        return line;
    }
    if (bracket) {
        if (!trimmed.endsWith(u']')) {
            line.kind = Line::Kind::Broken;
            line.problem = tr("a section header is [NAME] alone on its line");
            line.opensSection = true;
            return line;
        }
        line.kind = Line::Kind::Header;
        line.name = trimmed.mid(1, trimmed.size() - 2).trimmed();
        return line;
    }
    // The first = splits the line: "A=b=c" has the key "A" and the value "b=c".
    const qsizetype eq = trimmed.indexOf(u'=');
    if (eq < 0) {
        line.kind = Line::Kind::Broken;
        line.problem = tr("not a line of the form KEY=VALUE");
        return line;
    }
    line.key = trimmed.left(eq).trimmed();
    if (line.key.isEmpty()) {
        line.kind = Line::Kind::Broken;
        line.problem = tr("no key before the =");
        return line;
    }
    line.kind = Line::Kind::Entry;
    line.value = trimmed.mid(eq + 1).trimmed();
    return line;
}

QByteArray IniText::bytes() const
{
    QByteArray all;
    for (qsizetype i = 0; i < m_texts.size(); ++i)
        all += m_texts[i] + m_endings[i];
    return all;
}

void IniText::setValue(qsizetype index, const QString& value)
{
    QByteArray& text = m_texts[index];
    // The index must be an entry's, as the = is taken for granted. Setting "K = 1" to 2 keeps the
    // four characters "K = " and gives "K = 2".
    qsizetype start = text.indexOf('=') + 1;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    text = text.left(start) + oneLine(value);
    m_lines[index] = parse(text);
}

void IniText::setHeader(qsizetype index, const QString& name)
{
    QByteArray& text = m_texts[index];
    // Indentation before the [ stays; the rest of the line is rebuilt.
    text = text.left(text.indexOf('[')) + '[' + oneLine(name) + ']';
    m_lines[index] = parse(text);
}

QByteArray IniText::ending() const
{
    // New lines end like the file's first line.
    for (const QByteArray& ending : m_endings)
        if (!ending.isEmpty())
            return ending;
    // No line has an ending yet: the file is empty or a single line without a newline.
    return QByteArrayLiteral("\n");
}

void IniText::insert(qsizetype index, const QStringList& lines)
{
    const QByteArray end = ending();
    // A last line without its newline gets one before anything follows it.
    if (index > 0 && index == size() && m_endings.last().isEmpty())
        m_endings.last() = end;
    for (const QString& line : lines) {
        QByteArray text = oneLine(line);
        m_lines.insert(index, parse(text));
        m_texts.insert(index, std::move(text));
        m_endings.insert(index, end);
        // Moves on so that the next line lands after this one and the given order is kept.
        ++index;
    }
}

void IniText::remove(qsizetype index, qsizetype count)
{
    m_lines.remove(index, count);
    m_texts.remove(index, count);
    m_endings.remove(index, count);
}

// Looks through the first section of that name and stops at the next header, so a later section of
// the same name is not searched. With [S], A=1 and a blank line at indexes 0 to 2, a search for B
// returns -1 and leaves sectionEnd at 2: a new key goes right below A=1, before the blank line.
qsizetype IniText::find(const QString& section, const QString& key, qsizetype* sectionEnd) const
{
    *sectionEnd = -1;
    bool inside = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        // A broken header closes the section as well, but it cannot open one.
        if (line.kind == Line::Kind::Header || line.opensSection) {
            if (inside)
                break;
            inside = line.kind == Line::Kind::Header && line.name == section;
            if (inside)
                *sectionEnd = i + 1;
            continue;
        }
        if (!inside)
            continue;
        if (line.kind == Line::Kind::Entry && line.key == key)
            return i;
        // Comments and blank lines do not move the end; a broken line does, so a new key goes
        // below it.
        if (line.kind == Line::Kind::Entry || line.kind == Line::Kind::Broken)
            *sectionEnd = i + 1;
    }
    return -1;
}

QString IniText::value(const QString& section, const QString& key) const
{
    qsizetype end = 0;
    const qsizetype index = find(section, key, &end);
    return index < 0 ? QString() : m_lines[index].value;
}

void IniText::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString entry = key + u'=' + value;
    qsizetype end = 0;
    const qsizetype index = find(section, key, &end);
    if (index >= 0) {
        setValue(index, value);
    } else if (end >= 0) {
        insert(end, {entry});
    } else {
        QStringList lines;
        // A blank line sets the new section off, unless the file is empty or ends with one
        // already.
        if (size() > 0 && m_lines.last().kind != Line::Kind::Blank)
            lines << QString();
        lines << u'[' + section + u']' << entry;
        insert(size(), lines);
    }
}
