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

// Whether the descriptor is a terminal: binary parameter sets are neither read from one nor
// written to one.
bool isTerminal(int fd);

// Standard input to its end, at most limit bytes (the rest is left unread); false with the
// reason when it could not be read.
bool readInput(qint64 limit, QByteArray& bytes, QString& problem);

// Writes bytes unchanged behind what out has printed so far, to out's device (standard output
// in the program); false when out has no device or the bytes could not all be handed on.
bool writeBytes(QTextStream& out, const QByteArray& bytes);

// The descriptor under out's device, -1 when it has none (a text in memory).
int descriptor(const QTextStream& out);

// The first argument whose bytes do not survive Qt's decoding with the locale's encoding
// (Qt would hand over another name), told in words; empty when all of them do.
QString argumentProblem(const QByteArrayList& arguments);

} // namespace StandardStreams
