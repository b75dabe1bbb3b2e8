#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A small INI file as a person writes it: [SECTION] lines, KEY=VALUE lines, comments (a line
// starting with ; or #) and blank lines. Every line is kept as its bytes, so what no edit
// touched is written back exactly as it was read. A value is the text from after the first =
// to the end of the line, blanks around it trimmed: a ; a \ or a quote in it is text. There
// are no escapes, no continued lines and no comments after a value.
class IniText
{
public:
    struct Line
    {
        enum class Kind
        {
            Blank,
            Comment,
            Header,
            Entry,
            Broken
        };
        Kind kind = Kind::Blank;
        QString name;  // a header's section name
        QString key;   // an entry's key
        QString value; // an entry's value
        // Why a broken line cannot be read; opensSection when it looks like a header.
        QString problem;
        bool opensSection = false;
    };

    explicit IniText(const QByteArray& bytes = {});

    QByteArray bytes() const;
    qsizetype size() const { return m_lines.size(); }
    const Line& line(qsizetype index) const { return m_lines.at(index); }

    // Edits; every other line stays as it is.
    // An entry's new value; what stands before the value (key, =, blanks) is kept.
    void setValue(qsizetype index, const QString& value);
    // A header's new section name.
    void setHeader(qsizetype index, const QString& name);
    // New lines before index (size() appends), ended like the file's lines.
    void insert(qsizetype index, const QStringList& lines);
    void remove(qsizetype index, qsizetype count);

    // For a settings file: the value of the first key in the first section of that name
    // (empty when there is none), and setting it (appending the key or the section where
    // they are missing).
    QString value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);

private:
    static Line parse(const QByteArray& text);
    // Index of key's entry in section, or -1; sectionEnd gets the index after the section's
    // last entry (-1 when there is no such section).
    qsizetype find(const QString& section, const QString& key, qsizetype* sectionEnd) const;
    QByteArray ending() const;

    QList<QByteArray> m_texts;   // each line without its ending
    QList<QByteArray> m_endings; // "\n", "\r\n", or nothing for a last line without one
    QList<Line> m_lines;
};
