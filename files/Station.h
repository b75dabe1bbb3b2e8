#pragma once

#include <QString>

// One entry of the station book: the name the operator uses, the port the link opens (any
// name the link takes: a device, a path, socket://HOST:PORT, rfc2217://HOST:PORT) and a note.
struct Station
{
    QString name;
    QString port;
    QString note;
    bool operator==(const Station&) const = default;
};
