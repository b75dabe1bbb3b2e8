#pragma once

#include <QByteArrayList>
#include <QString>
#include <cstdio>

class QTextStream;

// What nuvctl makes sure of its standard streams and arguments, so that nothing it prints
// is lost in silence and no argument names another file than the one given.
namespace StandardStreams {

// Call first: a standard descriptor that was closed gets a stand-in that fails every write,
// so no file the program opens later takes its number and receives its output.
void guardClosed();

// Flushes out and file (the C stream under it); empty when everything reached the system,
// else the reason it did not (a full disk, a closed output).
QString writeProblem(QTextStream& out, std::FILE* file);

// The first argument whose bytes do not survive Qt's decoding with the locale's encoding
// (Qt would hand over another name), told in words; empty when all of them do.
QString argumentProblem(const QByteArrayList& arguments);

} // namespace StandardStreams
