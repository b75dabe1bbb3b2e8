#pragma once

#include <QTemporaryDir>

// Where a test program keeps what the programs keep in the user's folders: settings, station
// book, logbook and caches. One temporary folder of the program's own, made before main() and
// removed at its end, however the program is run (by hand, by ctest, beside other test
// programs): the XDG base directories point into it, for the program and for every program it
// starts. A test that wants a place of its own for a case still sets the variable itself.
class TestPlaces
{
public:
    TestPlaces();

private:
    QTemporaryDir m_dir;
};
