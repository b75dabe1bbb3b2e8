#pragma once

#include <QObject>

// A stop of the program asked for while a transfer runs: a close of the window, a quit of the
// application (QCoreApplication::quit(), the session manager's end) or a signal. None may cut
// a transfer short, so each is kept here and carried out once the transfer has ended.
class PostponedStop : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~PostponedStop() override;

    // While held (a transfer runs), a quit of the application is kept instead of done.
    void hold(bool on);

    // A close or quit: the window closes once the transfer has ended and its result was seen.
    void requestClose();
    // A signal: the program ends once the transfer has ended, without waiting for anyone.
    void requestExit(int signalNumber);

    bool closeRequested() const { return m_close; }
    // The signal that asked to end; 0 when none did.
    int exitSignal() const { return m_signal; }
    void clear();

    // The exit status of a program ended by a signal it handled, as a shell reports one.
    static int exitStatus(int signalNumber) { return 128 + signalNumber; }

signals:
    // A stop was asked for and is kept until the transfer has ended.
    void postponed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_held = false;
    bool m_close = false;
    int m_signal = 0;
};
