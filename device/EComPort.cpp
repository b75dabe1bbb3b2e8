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
      m_remedy(remedy)
{
}
