/*
 * Checks and repairs the standard descriptors and tests argument bytes, using POSIX calls beneath
 * Qt's streams. Output can wait in QTextStream's buffer and again in the C stream or device under
 * it, so the functions that write or report flush from the top down. Failures come back as text or
 * false rather than as exceptions.
 */
#include "StandardStreams.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDevice>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace StandardStreams {

namespace {
// Bytes outside printable ASCII as \xHH, so the name can be recognised.
QString escaped(const QByteArray& bytes)
{
    QString text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // A byte 0xE9 becomes \xE9 and a line feed becomes \x0A: always two digits, in capitals.
        if (byte >= 0x20 && byte < 0x7F)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x") +
                    QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return text;
}
} // namespace

void guardClosed()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // Only EBADF means that the descriptor is closed; F_GETFD changes nothing on an open one.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Opened for reading only: a write to it fails (EBADF) and is noticed.
        const int standIn = ::open("/dev/null", O_RDONLY | O_NOCTTY);
        if (standIn >= 0 && standIn != fd) {
            ::dup2(standIn, fd);
            ::close(standIn);
        }
    }
}

QString writeProblem(QTextStream& out, std::FILE* file)
{
    out.flush();
    QString reason;
    bool failed = out.status() != QTextStream::Ok;
    if (failed) {
        if (const auto* device = qobject_cast<QFileDevice*>(out.device()))
            reason = device->errorString();
    }
    // Cleared first, because ferror can report an earlier failed write while fflush succeeds now;
    // errno then stays 0 and a reason found above is kept.
    errno = 0;
    if (std::fflush(file) != 0 || std::ferror(file) != 0) {
        failed = true;
        if (errno != 0)
            reason = qt_error_string(errno);
    }
    if (!failed)
        return {};
    const QString text =
        QCoreApplication::translate("StandardStreams", "the output could not be written");
    return reason.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, reason);
}

bool isTerminal(int fd)
{
    return fd >= 0 && ::isatty(fd) == 1;
}

bool readInput(qint64 limit, QByteArray& bytes, QString& problem)
{
    bytes.clear();
    char buffer[4096];
    while (bytes.size() < limit) {
        // The last read is cut to what is left: with a limit of 5000, a full read of 4096 bytes is
        // followed by one for at most 904.
        const auto wanted = std::min<qint64>(qint64(sizeof buffer), limit - bytes.size());
        const ssize_t got = ::read(STDIN_FILENO, buffer, std::size_t(wanted));
        if (got == 0)
            return true;
        if (got < 0) {
            // A signal that interrupts the read is no error; the bytes gathered so far are kept.
            if (errno == EINTR)
                continue;
            problem = qt_error_string(errno);
            return false;
        }
        bytes.append(buffer, qsizetype(got));
    }
    return true;
}

int descriptor(const QTextStream& out)
{
    const auto* file = qobject_cast<const QFileDevice*>(out.device());
    return file ? file->handle() : -1;
}

bool writeBytes(QTextStream& out, const QByteArray& bytes)
{
    // Text still buffered in out would otherwise land behind these bytes.
    out.flush();
    auto* file = qobject_cast<QFileDevice*>(out.device());
    return file && file->write(bytes) == bytes.size() && file->flush();
}

QString argumentProblem(const QByteArrayList& arguments)
{
    for (const QByteArray& argument : arguments) {
        if (QFile::encodeName(QFile::decodeName(argument)) == argument)
            continue;
        return QCoreApplication::translate(
                   "StandardStreams",
                   "'%1' is not valid text in the character encoding of this system, so it "
                   "would name another file: rename the file, or give the name in that encoding")
            .arg(escaped(argument));
    }
    return {};
}

} // namespace StandardStreams
