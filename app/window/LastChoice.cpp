#include "LastChoice.h"

#include <QSettings>
#include <QStandardPaths>

namespace {
const QString StationKey = QStringLiteral("port/station");
const QString PortKey = QStringLiteral("port/name");
} // namespace

QString LastChoice::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/NUV_Ini/nuv_ini.conf");
}

LastChoice::LastChoice(QString path) : m_path(std::move(path)) {}

LastChoice::Choice LastChoice::load() const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    return {settings.value(StationKey).toString(), settings.value(PortKey).toString()};
}

void LastChoice::save(const Choice& choice) const
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(StationKey, choice.station);
    settings.setValue(PortKey, choice.port);
}
