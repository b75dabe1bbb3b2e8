/*
 * Lays out and draws a button's caption and picture, while the style supplies the face, the
 * padding and the focus frame. captionSize() feeds contentSize(), on which both the size hint and
 * contentRect() rest. textRect() and pictureRect() then take the left and right ends of that
 * rectangle, so measuring and painting agree.
 */
#include "PictureButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

PictureButton::PictureButton(QWidget* parent) : QPushButton(parent) {}

int PictureButton::pictureGap() const
{
    return fontMetrics().horizontalAdvance(u' ');
}

QSize PictureButton::captionSize() const
{
    // Captions that differ only in their outer blanks share the stored size. The resolution is
    // compared too, as it changes the pixel size of the same font.
    const QString caption = text().trimmed();
    // The resolution is never 0, so the first call measures.
    if (caption != m_measuredText || font() != m_measuredFont || logicalDpiY() != m_measuredDpi) {
        m_measuredText = caption;
        m_measuredFont = font();
        m_measuredDpi = logicalDpiY();
        // The mnemonic's ampersand isn't counted, just as paintEvent() doesn't draw it: "&Open" is
        // measured as "Open".
        m_captionSize = fontMetrics().size(Qt::TextShowMnemonic, caption);
    }
    return m_captionSize;
}

QSize PictureButton::contentSize() const
{
    const QSize caption = captionSize();
    if (icon().isNull())
        return caption;
    const QSize picture = iconSize();
    // A caption of 40 by 15, a gap of 4 and a picture of 16 by 16 give 60 by 16.
    return {caption.width() + pictureGap() + picture.width(),
            std::max(caption.height(), picture.height())};
}

QSize PictureButton::sizeHint() const
{
    ensurePolished();
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = text().trimmed();
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, contentSize(), this);
}

QSize PictureButton::minimumSizeHint() const
{
    return sizeHint();
}

QRect PictureButton::contentRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    QRect content({}, contentSize());
    // Nothing is clipped here: content larger than the area sticks out evenly on both sides.
    content.moveCenter(area.center());
    // Text and picture are both placed from this rectangle, so they shift together when the button
    // is pressed or checked.
    if (isDown() || isChecked())
        content.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                          style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    return content;
}

QRect PictureButton::textRect() const
{
    const QRect content = contentRect();
    return {content.left(), content.top(), captionSize().width(), content.height()};
}

QRect PictureButton::pictureRect() const
{
    if (icon().isNull())
        return {};
    const QRect content = contentRect();
    QRect picture({}, iconSize());
    // Centring settles the height; moveRight() then changes only the horizontal place.
    picture.moveCenter(content.center());
    picture.moveRight(content.right());
    return picture;
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    // The style draws the face and the focus frame; text and picture are placed here.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    painter.drawItemText(textRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                         palette(), isEnabled(), text().trimmed(), QPalette::ButtonText);

    if (!icon().isNull()) {
        QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        if (mode == QIcon::Normal && hasFocus())
            mode = QIcon::Active;
        const QIcon::State state = isChecked() ? QIcon::On : QIcon::Off;
        const QRect picture = pictureRect();
        // The size is in logical pixels: at a ratio of 2, a 16 by 16 picture is fetched with up to
        // 32 by 32 pixels and stays sharp.
        painter.drawPixmap(picture.topLeft(),
                           icon().pixmap(picture.size(), devicePixelRatio(), mode, state));
    }

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        // Copies just the part common to all style options, such as state, palette and direction.
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
