#include "SaidOnce.h"

SaidOnce& SaidOnce::process()
{
    static SaidOnce once;
    return once;
}

QString SaidOnce::text(const Logbook::Status& status)
{
    switch (status.kind) {
    case Logbook::Status::Kind::Done:
        return {};
    case Logbook::Status::Kind::SetAside:
        return status.message;
    case Logbook::Status::Kind::Kept:
    case Logbook::Status::Kind::Failed:
    case Logbook::Status::Kind::Unreachable:
        return m_failureSaid.exchange(true) ? QString() : status.message;
    }
    return {};
}
