#include "Recorder.h"

#include "SaidOnce.h"

#include <QTextStream>

Recorder::Recorder(const Logbook& logbook, SaidOnce& said, QTextStream& err)
    : m_logbook(logbook), m_said(said), m_err(err)
{
}

bool Recorder::record(const QList<LogEntry>& entries) const
{
    const Logbook::Status status = m_logbook.record(entries);
    tell(status);
    return !status.failed();
}

void Recorder::tell(const Logbook::Status& status) const
{
    const QString text = m_said.text(status);
    if (text.isEmpty())
        return;
    const QMutexLocker guard(&m_errLock);
    m_err << "nuvctl: " << text << '\n' << Qt::flush;
}
