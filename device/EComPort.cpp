/*
 * Composes the single text a link failure shows and also keeps its parts, so that a copy with a
 * further remedy can be built afresh.
 */
#include "EComPort.h"

namespace {
QString fullText(const QString& reason, const QString& systemReason, const QString& remedy)
{
    QString text = reason;
    if (!systemReason.isEmpty())
        text += QStringLiteral(" (") + systemReason + QStringLiteral(")");
    if (!remedy.isEmpty())
        text += u'\n' + remedy;
    return text;
}
} // namespace

EComPort::EComPort(const QString& reason, const QString& systemReason, const QString& remedy)
    : std::runtime_error(fullText(reason, systemReason, remedy).toStdString()), m_reason(reason),
      m_systemReason(systemReason), m_remedy(remedy)
{
}

EComPort EComPort::withRemedy(const QString& more) const
{
    EComPort copy(m_reason, m_systemReason, m_remedy.isEmpty() ? more : m_remedy + u'\n' + more);
    // The constructor leaves this field empty; without this line, adding a remedy would make
    // heldByThisProgram() answer false for a port this program holds.
    copy.m_heldHereAs = m_heldHereAs;
    return copy;
}

EComPort EComPort::heldHere(const QString& systemReason, const QString& remedy,
                            const QString& heldAs)
{
    EComPort failure(OpenFailed, systemReason, remedy);
    failure.m_heldHereAs = heldAs;
    return failure;
}
