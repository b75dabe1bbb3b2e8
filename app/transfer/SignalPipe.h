#pragma once

#include <QObject>
#include <initializer_list>

class QSocketNotifier;

// Turns the process's stop signals (SIGTERM, SIGHUP, SIGINT) into a Qt signal on the thread
// that made it, through a self-pipe: the handler only writes the signal's number into a pipe,
// and a QSocketNotifier reads it in the event loop, where any code may run. One per process.
class SignalPipe : public QObject
{
    Q_OBJECT

public:
    // Catches the given signals from now on (restarting interrupted system calls).
    explicit SignalPipe(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    // Gives the signals their default action back.
    ~SignalPipe() override;

    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QList<int> m_signals;
    QSocketNotifier* m_notifier = nullptr;
};
