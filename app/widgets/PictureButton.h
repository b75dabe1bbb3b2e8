#pragma once

#include <QPushButton>

// A push button with its picture to the right of the caption, a blank's width away, the two
// centred together. Captions may carry leading and trailing blanks; they are kept as the
// button's text but not drawn, so every button shows the same gap whatever its caption.
class PictureButton : public QPushButton
{
    Q_OBJECT

public:
    explicit PictureButton(QWidget* parent = nullptr);

    // Room for the caption's visible text, the gap and the picture, as the style pads it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The space between the caption's visible text and the picture.
    int pictureGap() const;
    // Where the visible text and the picture are drawn, in the button's coordinates.
    QRect textRect() const;
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize contentSize() const;
    QRect contentRect() const;
    // The visible text's size in the button's font. Measuring lays the text out, and a
    // button's size hint and painting ask for it several times each: kept until the text or
    // the font changes.
    QSize captionSize() const;

    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable int m_measuredDpi = 0;
    mutable QSize m_captionSize;
};
