#pragma once

#include "IniText.h"

#include <QList>
#include <QString>
#include <utility>

// The window's own settings file ($XDG_CONFIG_HOME/NUV_Ini/nuv_ini.conf): a few sections of
// KEY=VALUE lines, read and written as IniText, so lines a person added stay. Only a regular
// file of a sane size is read (RegularFile); anything else counts as no file and is left
// alone, and problem() says why.
class ConfigFile
{
public:
    static QString defaultPath();
    explicit ConfigFile(QString path = defaultPath());

    // Reads the file now; a file that cannot be used reads as empty.
    void load();
    QString problem() const { return m_problem; }
    // From what load() read; empty when missing.
    QString value(const QString& section, const QString& key) const;

    // Sets these keys of section in the file as it is now (other lines and keys stay) and
    // saves it; false when the file cannot be used or written.
    bool write(const QString& section, const QList<std::pair<QString, QString>>& values);

private:
    QString m_path;
    IniText m_text;
    QString m_problem;
};
