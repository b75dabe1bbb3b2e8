#include "ConsoleUi.h"

#include "ResourceTexts.h"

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

void ConsoleUi::showMessage(TransferMessage message)
{
    m_message = message;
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

QString ConsoleUi::text(TransferMessage message)
{
    switch (message) {
    case TransferMessage::NoResponse:
        return Resource::NuvDoesNotRespond;
    case TransferMessage::ReadSuccessful:
        return Resource::ReadSuccessful;
    case TransferMessage::ReadFailed:
        return Resource::ReadFailed;
    case TransferMessage::WriteSuccessful:
        return Resource::WriteSuccessful;
    case TransferMessage::WriteFailed:
        return Resource::WriteFailed;
    }
    return {};
}
