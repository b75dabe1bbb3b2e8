#pragma once

#include "TranslatableText.h"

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
    QString systemReason() const { return m_systemReason; }
    QString remedy() const { return m_remedy; }
    QString text() const { return QString::fromUtf8(what()); }

    // The same failure with one more line of what to do.
    EComPort withRemedy(const QString& more) const;

    // The port is held by this very program, opened under the name given here: two names of
    // one device (or one network port) named in one command. Empty for any other failure.
    QString heldHereAs() const { return m_heldHereAs; }
    bool heldByThisProgram() const { return !m_heldHereAs.isEmpty(); }
    static EComPort heldHere(const QString& systemReason, const QString& remedy,
                             const QString& heldAs);

    // The fixed reasons, translated where they are thrown.
    static constexpr TranslatableText OpenFailed{
        "EComPort", QT_TRANSLATE_NOOP("EComPort", "Unable to open com port")};
    static constexpr TranslatableText SetupFailed{
        "EComPort", QT_TRANSLATE_NOOP("EComPort", "SetupComm function failed")};
    static constexpr TranslatableText StateFailed{
        "EComPort", QT_TRANSLATE_NOOP("EComPort", "SetCommState function failed")};
    static constexpr TranslatableText TimeoutsFailed{
        "EComPort", QT_TRANSLATE_NOOP("EComPort", "SetCommTimeouts failed")};
    static constexpr TranslatableText PurgeFailed{
        "EComPort", QT_TRANSLATE_NOOP("EComPort", "PurgeComm function failed")};
    static constexpr TranslatableText LineFailed{
        "EComPort", QT_TRANSLATE_NOOP("EComPort", "EscapeCommFunction function failed")};
    static constexpr TranslatableText WriteFailed{
        "EComPort", QT_TRANSLATE_NOOP("EComPort", "WriteFile function failed")};
    static constexpr TranslatableText ReadFailed{
        "EComPort", QT_TRANSLATE_NOOP("EComPort", "ReadFile function failed")};
    static constexpr TranslatableText ListFailed{"EComPort",
                                                 QT_TRANSLATE_NOOP("EComPort", "Registry error")};

private:
    QString m_reason;
    QString m_systemReason;
    QString m_remedy;
    QString m_heldHereAs;
};
