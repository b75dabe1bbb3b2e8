#pragma once

#include "OperationUi.h"

#include <QString>
#include <atomic>

class QTextStream;

// The device operations' view of a terminal: no cursor, progress as a percentage on one line
// (only when asked for, i.e. when standard error is a terminal), and a stop flag that Ctrl+C
// sets. Messages are not shown here: the command reports the transfer's result.
class ConsoleUi : public OperationUi
{
public:
    // progress: where the gauge goes, or nullptr for none. stop: read between two bytes.
    ConsoleUi(QTextStream* progress, const std::atomic_bool* stop);

    void setProgressLabel(const QString& label) { m_label = label; }

    void setBusyCursor(bool) override {}
    void setGauge(int value) override;
    void showMessage(TransferMessage) override {}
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

private:
    QTextStream* m_progress;
    const std::atomic_bool* m_stop;
    QString m_label;
    int m_shown = -1;
    static inline const std::atomic_int* s_endRequest = nullptr;
};
