#include "ConsoleUi.h"

#include <QTextStream>

ConsoleUi::ConsoleUi(QTextStream* progress, const std::atomic_bool* stop)
    : m_progress(progress), m_stop(stop)
{
}

void ConsoleUi::setGauge(int value)
{
    // The gauge drops back to 0 when a transfer ends; the line keeps the last real figure.
    if (!m_progress || value == m_shown || (value == 0 && m_shown > 0))
        return;
    m_shown = value;
    *m_progress << '\r' << m_label << ' ' << value << " %" << Qt::flush;
}

bool ConsoleUi::stopRequested()
{
    return m_stop && m_stop->load();
}

bool ConsoleUi::stopBeforeSending()
{
    // Only a transfer that may be stopped at all (one given a stop flag).
    return m_stop && (m_stop->load() || (s_endRequest && s_endRequest->load() != 0));
}

void ConsoleUi::finishProgress()
{
    if (m_progress && m_shown >= 0)
        *m_progress << '\n' << Qt::flush;
    m_shown = -1;
}
