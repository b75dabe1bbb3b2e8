#pragma once

// A station book as a person writes it, shared by the book's and the dialog's tests.
#include "Station.h"

#include <QByteArray>
#include <QList>

// A book as a person writes it: comments, blank lines, unknown keys, ; \ and quotes in
// values, a line that cannot be read, a station whose name is none (two spaces in a row) and one
// without a port.
inline QByteArray handWritten(const QByteArray& end)
{
    const QList<QByteArray> lines{
        "; the stations of the north array, kept by hand",
        "# (the spare goes back to the office)",
        "",
        "[north]",
        "  port = /dev/ttyNUV0  ",
        "baud=9600",
        "note=roof hut; key at the office",
        "",
        "[west]",
        "port=socket://10.0.0.7:4001",
        "note=C:\\new\\table",
        "",
        "this line is broken",
        "[spare  unit]",
        "port=/dev/ttyNUV1",
        "",
        "[backup]",
        "note=no port yet",
        "",
        "[south]",
        "port=\"/dev/q",
        "[e]",
        "port=/dev/ttyNUV2",
        "note=@Variant(abc)",
        "# the last line",
    };
    return lines.join(end) + end;
}

inline const QList<Station> HandWrittenStations{
    {"north", "/dev/ttyNUV0", "roof hut; key at the office"},
    {"west", "socket://10.0.0.7:4001", "C:\\new\\table"},
    {"south", "\"/dev/q", ""},
    {"e", "/dev/ttyNUV2", "@Variant(abc)"},
};
