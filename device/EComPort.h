#pragma once

#include <QString>
#include <stdexcept>

// A failing operation of the serial link. what() is the whole text shown to the user:
// the fixed reason ("Unable to open com port", ...) followed by the system's own reason in
// parentheses, and on a second line what to do about it where that is known.
class EComPort : public std::runtime_error
{
public:
    EComPort(const QString& reason, const QString& systemReason, const QString& remedy = {});
    QString reason() const { return m_reason; }
    QString remedy() const { return m_remedy; }
    QString text() const { return QString::fromUtf8(what()); }

    static inline const QString OpenFailed = QStringLiteral("Unable to open com port");
    static inline const QString SetupFailed = QStringLiteral("SetupComm function failed");
    static inline const QString StateFailed = QStringLiteral("SetCommState function failed");
    static inline const QString TimeoutsFailed = QStringLiteral("SetCommTimeouts failed");
    static inline const QString PurgeFailed = QStringLiteral("PurgeComm function failed");
    static inline const QString LineFailed = QStringLiteral("EscapeCommFunction function failed");
    static inline const QString WriteFailed = QStringLiteral("WriteFile function failed");
    static inline const QString ReadFailed = QStringLiteral("ReadFile function failed");
    static inline const QString ListFailed = QStringLiteral("Registry error");

private:
    QString m_reason;
    QString m_remedy;
};
