#pragma once

#include <QString>

// The station or port the operator last chose in the window, kept in the window's settings
// file (ConfigFile: $XDG_CONFIG_HOME/NUV_Ini/nuv_ini.conf) so the next start selects it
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
    // Why the file cannot be used (not a regular file, too large), read now; empty when it
    // can or is not there. The choice is then not remembered.
    QString problem() const;

private:
    QString m_path;
};
