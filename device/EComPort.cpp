#include "EComPort.h"

namespace {
QString fullText(const QString& reason, const QString& systemReason)
{
    if (systemReason.isEmpty())
        return reason;
    return reason + QStringLiteral(" (") + systemReason + QStringLiteral(")");
}
} // namespace

EComPort::EComPort(const QString& reason, const QString& systemReason)
    : std::runtime_error(fullText(reason, systemReason).toStdString()), m_reason(reason)
{
}
