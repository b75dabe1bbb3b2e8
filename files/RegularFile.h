#pragma once

#include <QByteArray>
#include <QString>

// Files that people and other programs write too: the station book, the window's settings
// and parameter files. Only regular files are read or written: a named pipe, a device, a
// socket or a folder at the path (or at the end of a symbolic link there) is refused before
// it is opened, so nothing waits for a pipe's other end or reads a device without end.
namespace RegularFile {

// A configuration file is a few lines; anything larger is not one of ours.
inline constexpr qint64 ConfigurationCap = 4 * 1024 * 1024;

struct Contents
{
    enum class State
    {
        Read,
        Absent,
        Refused
    };
    State state = State::Absent;
    QByteArray bytes;
    // Why a file that is there was not read ("not a regular file but a named pipe").
    QString problem;
};

// The whole file, when it is a regular file of at most cap bytes. A missing file (or a
// missing folder on the way) is Absent, not a problem.
Contents read(const QString& path, qint64 cap = ConfigurationCap);
// The first count bytes of a regular file of any length (all of a shorter one).
Contents readStart(const QString& path, qint64 count);

// What a replace expects to find, so that a program saving from an old copy does not undo
// what another wrote meanwhile.
struct Base
{
    enum class Kind
    {
        Anything, // whatever is there is replaced
        Nothing,  // no file may be there
        Bytes     // the file must still hold bytes
    };
    Kind kind = Kind::Anything;
    QByteArray bytes;
};

struct Outcome
{
    enum class State
    {
        Written,
        Changed, // the file no longer matched the base: nothing was written
        Failed
    };
    State state = State::Failed;
    QString problem; // why it failed or what changed
};

// Puts bytes in place of the file at path.
// Through a symbolic link the file it points to is written and the link stays; a link to
// nothing is refused rather than guessed at. Where the folder lets us create files, a
// temporary file beside it, with the old file's owner and mode, is renamed over the old one:
// readers see the old file or the new one whole, never a missing or half-written one. A file
// whose owner or mode cannot be carried over (someone else's), a file with other hard links,
// and a writable file in a folder that refuses new files (or refuses replacing it) are
// overwritten in place instead, never truncated first: a write that fails (full disk,
// file-size limit) leaves a file at least as long as before, and the file-size limit fails
// before any byte changed.
// With a base other than Anything, the comparison and the replacement happen under a lock
// on the folder that every such replace takes, so two programs saving at once cannot both
// pass the comparison.
Outcome replace(const QString& path, const QByteArray& bytes, const Base& base = {});

} // namespace RegularFile
