#include "ClockPickers.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>

ClockPickers::ClockPickers(QDateEdit& date, QTimeEdit& time, QLabel& state, QAbstractButton& now)
    : QObject(&date), m_date(date), m_time(time), m_state(state), m_now(now)
{
    m_timer.setSingleShot(true);
    // Precise, so the tick lands at the start of the second it shows.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ClockPickers::tick);
    connect(&m_now, &QAbstractButton::clicked, this, &ClockPickers::followClock);

    connect(&m_date, &QDateTimeEdit::dateChanged, this, [this] {
        if (!m_setting)
            stop(m_date);
    });
    connect(&m_time, &QDateTimeEdit::timeChanged, this, [this] {
        if (!m_setting)
            stop(m_time);
    });
    // A key that starts an edit stops the picker before it takes effect, so the next tick
    // cannot overwrite half-typed digits.
    for (QDateTimeEdit* picker :
         {static_cast<QDateTimeEdit*>(&m_date), static_cast<QDateTimeEdit*>(&m_time)}) {
        picker->installEventFilter(this);
        if (QLineEdit* editor = picker->findChild<QLineEdit*>())
            editor->installEventFilter(this);
    }
    m_date.window()->installEventFilter(this);
    tick();
    showState();
}

void ClockPickers::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    tick();
}

void ClockPickers::followClock()
{
    m_dateFollows = true;
    m_timeFollows = true;
    tick();
    showState();
}

int ClockPickers::msToNextTick() const
{
    return m_timer.isActive() ? m_timer.remainingTime() : -1;
}

void ClockPickers::tick()
{
    if (m_dateFollows || m_timeFollows) {
        const QDateTime now = m_clock().toUTC();
        m_setting = true;
        if (m_dateFollows)
            m_date.setDate(now.date());
        if (m_timeFollows) // whole seconds, as shown and sent
            m_time.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        m_setting = false;
    }
    schedule();
}

void ClockPickers::schedule()
{
    // Nothing to show: no tick at all.
    if ((!m_dateFollows && !m_timeFollows) || !m_date.window()->isVisible()) {
        m_timer.stop();
        return;
    }
    const int ms = 1000 - static_cast<int>(m_clock().time().msec());
    m_timer.start(ms);
}

void ClockPickers::stop(QDateTimeEdit& picker)
{
    bool& follows = &picker == &m_date ? m_dateFollows : m_timeFollows;
    if (!follows)
        return;
    follows = false;
    schedule();
    showState();
}

void ClockPickers::showState()
{
    QString text;
    if (m_dateFollows && m_timeFollows)
        text = tr("Following this PC's UTC clock");
    else if (m_dateFollows)
        text = tr("Time as you set it");
    else if (m_timeFollows)
        text = tr("Date as you set it");
    else
        text = tr("Date and time as you set them");
    m_state.setText(text);
    m_now.setEnabled(!m_dateFollows || !m_timeFollows);
}

bool ClockPickers::changesValue(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F1:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return false;
    default:
        return true;
    }
}

bool ClockPickers::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_date.window()) {
        if (event->type() == QEvent::Show)
            tick();
        else if (event->type() == QEvent::Hide)
            m_timer.stop();
        return false;
    }
    QDateTimeEdit* picker = watched == &m_date || watched->parent() == &m_date
                                ? static_cast<QDateTimeEdit*>(&m_date)
                                : static_cast<QDateTimeEdit*>(&m_time);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::ControlModifier) {
            followClock();
            return true;
        }
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        if (changesValue(key->key()))
            stop(*picker);
    } else if (event->type() == QEvent::Wheel) {
        stop(*picker);
    }
    return false;
}
