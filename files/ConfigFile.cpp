/*
 * Reads and saves a small settings file as IniText. load() takes a snapshot from which value()
 * answers. write() does not build on that snapshot: it reads the file again, changes the given
 * keys and replaces the file only if it is still what was read, then keeps the result as the new
 * snapshot.
 */
#include "ConfigFile.h"

#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ConfigFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/NUV_Ini/nuv_ini.conf");
}

ConfigFile::ConfigFile(QString path) : m_path(std::move(path)) {}

void ConfigFile::load()
{
    const RegularFile::Contents contents = RegularFile::read(m_path);
    m_text = IniText(contents.bytes);
    // Any state other than Refused clears the problem an earlier load() left.
    m_problem = contents.state == RegularFile::Contents::State::Refused
                    ? QStringLiteral("%1: %2").arg(m_path, contents.problem)
                    : QString();
}

QString ConfigFile::value(const QString& section, const QString& key) const
{
    return m_text.value(section, key);
}

bool ConfigFile::write(const QString& section, const QList<std::pair<QString, QString>>& values)
{
    // Another window may have written meanwhile: its keys stay, only ours change. A save
    // that meets a file changed in between starts over.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const RegularFile::Contents contents = RegularFile::read(m_path);
        if (contents.state == RegularFile::Contents::State::Refused) {
            m_problem = QStringLiteral("%1: %2").arg(m_path, contents.problem);
            return false;
        }
        IniText text(contents.bytes);
        for (const auto& [key, value] : values)
            text.setValue(section, key, value);
        // Values that are already there cost no write to the disk.
        if (contents.state == RegularFile::Contents::State::Read && text.bytes() == contents.bytes)
            return true;
        if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
            return false;
        // What replace() has to find on the disk still: the bytes read above, or no file at all.
        const RegularFile::Base base =
            contents.state == RegularFile::Contents::State::Read
                ? RegularFile::Base{RegularFile::Base::Kind::Bytes, contents.bytes}
                : RegularFile::Base{RegularFile::Base::Kind::Nothing, {}};
        const RegularFile::Outcome outcome = RegularFile::replace(m_path, text.bytes(), base);
        if (outcome.state == RegularFile::Outcome::State::Written) {
            m_text = text;
            return true;
        }
        // Neither written nor failed means the file changed since it was read, so the loop reads
        // it again, three tries in all.
        if (outcome.state == RegularFile::Outcome::State::Failed) {
            m_problem = QStringLiteral("%1: %2").arg(m_path, outcome.problem);
            return false;
        }
    }
    return false;
}
