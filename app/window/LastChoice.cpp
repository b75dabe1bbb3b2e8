/*
 * Keeps the last choice as two keys in one section of the settings file; each call makes its own
 * ConfigFile from the stored path, so nothing read earlier is reused.
 */
#include "LastChoice.h"

#include "ConfigFile.h"

namespace {
// Changing a name here loses the choice saved under the old one.
const QString Section = QStringLiteral("port");
const QString StationKey = QStringLiteral("station");
const QString PortKey = QStringLiteral("name");
} // namespace

QString LastChoice::defaultPath()
{
    return ConfigFile::defaultPath();
}

LastChoice::LastChoice(QString path) : m_path(std::move(path)) {}

LastChoice::Choice LastChoice::load() const
{
    ConfigFile file(m_path);
    file.load();
    return {file.value(Section, StationKey), file.value(Section, PortKey)};
}

void LastChoice::save(const Choice& choice) const
{
    ConfigFile(m_path).write(Section, {{StationKey, choice.station}, {PortKey, choice.port}});
}

QString LastChoice::problem() const
{
    ConfigFile file(m_path);
    file.load();
    return file.problem();
}
