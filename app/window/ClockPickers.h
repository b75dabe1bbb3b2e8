#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTime>
#include <QTimer>
#include <functional>

class QAbstractButton;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QTimeEdit;

// The date and time pickers: they show this PC's UTC clock and follow it, one tick at the
// start of each second while the window is shown, until the operator changes one (by key,
// wheel, calendar or code); that one then holds the operator's value, the state line says so
// and the Now button (or Ctrl+Space in the picker) makes both follow the clock again.
class ClockPickers : public QObject
{
    Q_OBJECT

public:
    ClockPickers(QDateEdit& date, QTimeEdit& time, QLabel& state, QAbstractButton& now);

    bool dateFollows() const { return m_dateFollows; }
    bool timeFollows() const { return m_timeFollows; }
    // Both pickers follow the clock again, showing it at once.
    void followClock();

    // The clock the pickers show (tests); this PC's UTC time unless replaced.
    void setClock(std::function<QDateTime()> clock);
    // Milliseconds to the next tick; none (-1) while nothing follows or the window is hidden.
    int msToNextTick() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();
    void schedule();
    void stop(QDateTimeEdit& picker);
    void showState();
    // Keys that change a picker's value (not those that move, leave or ask for help).
    static bool changesValue(int key);

    QDateEdit& m_date;
    QTimeEdit& m_time;
    QLabel& m_state;
    QAbstractButton& m_now;
    QTimer m_timer;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTimeUtc(); };
    bool m_dateFollows = true;
    bool m_timeFollows = true;
    bool m_setting = false; // the pickers are being set from the clock
};
