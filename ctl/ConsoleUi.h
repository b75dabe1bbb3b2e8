#pragma once

#include "OperationUi.h"
#include "ParameterSet.h"

#include <QString>
#include <atomic>
#include <optional>

class QTextStream;

// The device operations' view of a terminal: no cursor, progress as a percentage on one line
// (only when asked for, i.e. when standard error is a terminal), messages kept for the command
// to print, and a stop flag that Ctrl+C sets.
class ConsoleUi : public OperationUi
{
public:
    // progress: where the gauge goes, or nullptr for none. stop: read between two bytes.
    ConsoleUi(QTextStream* progress, const std::atomic_bool* stop);

    void setProgressLabel(const QString& label) { m_label = label; }

    void setBusyCursor(bool) override {}
    void setGauge(int value) override;
    void showMessage(TransferMessage message) override;
    // The command reports the parameter set itself, from the bytes.
    void parameterSetToForm() override {}
    // The set already holds what is to be sent (a file's bytes): it goes out exactly as it is,
    // reserved positions and unusual flag bytes included.
    void formToParameterSet() override {}
    bool stopRequested() override;
    // Ctrl+C, and also a logout or shutdown (SIGTERM, SIGHUP), while nothing was sent yet.
    bool stopBeforeSending() override;

    // The process's record of an end request (a signal number, 0 for none), set once at start.
    static void setEndRequest(const std::atomic_int* signal) { s_endRequest = signal; }

    // Ends the progress line, if one was drawn.
    void finishProgress();

    std::optional<TransferMessage> message() const { return m_message; }
    // The window's text for a message.
    static QString text(TransferMessage message);

private:
    QTextStream* m_progress;
    const std::atomic_bool* m_stop;
    QString m_label;
    int m_shown = -1;
    std::optional<TransferMessage> m_message;
    static inline const std::atomic_int* s_endRequest = nullptr;
};
