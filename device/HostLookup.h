#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <functional>

// The addresses of a host name, looked up with a deadline and a way to stop: the system's
// resolver blocks without a time limit of its own (a name server that never answers holds it
// for timeout x attempts, 10 s by default) and is not interrupted by signals. So the lookup
// runs on a thread of its own, which is abandoned at the deadline or on a stop and ends by
// itself later; nothing it found is used then. An address given as such is taken at once.
class HostLookup
{
public:
    enum class Result
    {
        Found,
        NoSuchHost,       // the name server answered: no such name
        NameServerSilent, // no answer within the deadline, or the resolver gave up for now
        Stopped,
        Failed // anything else the resolver reported (the text says what)
    };
    struct Outcome
    {
        Result result = Result::Failed;
        QList<QHostAddress> addresses;
        QString text; // the resolver's words for a failure
    };

    // Asks stop (when given) about every pollMs while it waits.
    static Outcome lookUp(const QString& host, int timeoutMs, const std::function<bool()>& stop,
                          int pollMs = 50);
};
