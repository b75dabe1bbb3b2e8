#pragma once

#include <QString>

// The station or port the operator last chose in the window, kept in the user's
// configuration folder ($XDG_CONFIG_HOME/NUV_Ini/nuv_ini.conf) so the next start selects it
// again.
class LastChoice
{
public:
    static QString defaultPath();
    explicit LastChoice(QString path = defaultPath());

    struct Choice
    {
        QString station; // empty for a port that is no station
        QString port;
    };
    Choice load() const;
    void save(const Choice& choice) const;

private:
    QString m_path;
};
