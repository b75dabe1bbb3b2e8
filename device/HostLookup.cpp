/*
 * Turns a host name into addresses by running getaddrinfo() on a detached thread while the caller
 * waits in short slices. Both sides own one Pending through a shared_ptr, so the last to let go
 * frees it. The thread publishes its result under the mutex and signals; the waiter looks for that
 * result first, then asks stop, then checks the deadline, and finally maps the resolver's code to
 * a Result.
 */
#include "HostLookup.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>

namespace {
// Shared between the caller and the lookup's thread, which may outlive the caller's wait.
struct Pending
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int error = 0;
    QList<QHostAddress> addresses;
};

void resolve(const QByteArray& host, const std::shared_ptr<Pending>& pending)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, the resolver may list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = ::getaddrinfo(host.constData(), nullptr, &hints, &found);
    QList<QHostAddress> addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        const QHostAddress address(entry->ai_addr);
        // Drops families QHostAddress cannot hold and repeats, keeping the resolver's order, in
        // which the caller tries them.
        if (!address.isNull() && !addresses.contains(address))
            addresses.append(address);
    }
    if (found)
        ::freeaddrinfo(found);
    // Taken only after the blocking call: wait_for() needs this mutex back before the waiter can
    // ask stop or see its deadline.
    const std::lock_guard lock(pending->mutex);
    pending->error = error;
    pending->addresses = addresses;
    pending->finished = true;
    pending->done.notify_all();
}
} // namespace

HostLookup::Outcome HostLookup::lookUp(const QString& host, int timeoutMs,
                                       const std::function<bool()>& stop, int pollMs)
{
    Outcome outcome;
    if (QHostAddress literal; literal.setAddress(host)) {
        outcome.result = Result::Found;
        outcome.addresses = {literal};
        return outcome;
    }
    if (stop && stop()) {
        outcome.result = Result::Stopped;
        return outcome;
    }

    auto pending = std::make_shared<Pending>();
    // Detached: a resolver that hangs must not hold the operation, nor the program's end.
    std::thread(resolve, host.toUtf8(), pending).detach();

    const QDeadlineTimer deadline(timeoutMs);
    std::unique_lock lock(pending->mutex);
    while (!pending->finished) {
        if (stop && stop()) {
            outcome.result = Result::Stopped;
            return outcome;
        }
        if (deadline.hasExpired()) {
            outcome.result = Result::NameServerSilent;
            return outcome;
        }
        // With pollMs 50 and 20 ms left, this waits 20 ms, so the deadline is not overrun by a
        // whole slice.
        const qint64 wait = std::min<qint64>(pollMs, deadline.remainingTime());
        pending->done.wait_for(lock, std::chrono::milliseconds(wait));
    }

    switch (pending->error) {
    case 0:
        // Success without one usable address counts as no such host; text then stays empty and the
        // caller supplies the words.
        outcome.result = pending->addresses.isEmpty() ? Result::NoSuchHost : Result::Found;
        outcome.addresses = pending->addresses;
        break;
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
        outcome.result = Result::NoSuchHost;
        break;
    case EAI_AGAIN:
    case EAI_FAIL:
        outcome.result = Result::NameServerSilent;
        break;
    default:
        outcome.result = Result::Failed;
        break;
    }
    if (pending->error != 0)
        outcome.text = QString::fromLocal8Bit(::gai_strerror(pending->error));
    return outcome;
}
