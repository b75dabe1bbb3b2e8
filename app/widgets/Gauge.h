#pragma once

#include <QRect>
#include <QStaticText>
#include <QWidget>
#include <array>

// A horizontal progress gauge, 0 to 100: blue bar on white, the percentage in the middle.
// A new value that changes the percentage is painted with the next frame; the same value
// again costs nothing. Assistive technology reads it as a progress bar once the program's
// AccessibleFactory is installed (the window does so; the widget knows nothing of it).
class Gauge : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int progress READ progress WRITE setProgress)

public:
    static constexpr int Minimum = 0;
    static constexpr int Maximum = 100;

    explicit Gauge(QWidget* parent = nullptr);

    int progress() const { return m_progress; }
    // Values outside 0..100 are clamped.
    void setProgress(int value);
    // The same, painted at once when the percentage changes: for a value that comes from a
    // transfer's thread, so its paint costs no second pass of the event loop.
    void setProgressNow(int value);

    // What the middle of the gauge shows, e.g. "25%".
    QString percentText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Takes a new value; true when the percentage changed.
    bool take(int value);
    QRect innerRect() const;
    static int filledWidth(const QRect& inner, int progress);
    // Where the percentage is drawn, whatever its value.
    QRect textRect(const QRect& inner) const;

    int m_progress = Minimum;
    // What a transfer paints a hundred times, worked out once: where the text goes, and each
    // percentage laid out (both again when the size or the font changes).
    mutable QRect m_textRoom;
    mutable std::array<QStaticText, Maximum + 1> m_texts;
};
