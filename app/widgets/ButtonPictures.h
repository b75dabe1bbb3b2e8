#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

// The pictures on the window's buttons: the style's standard icons, exactly as the style
// gives them. Where one of Qt's own styles draws without an icon theme of the desktop, those
// are Qt's built-in pictures, read here directly. Through the style, each would first be
// looked up in the generic icon theme, in vain (the first lookup reads the theme's whole
// index), and be read in every size, though a button draws from one: about 15 ms before the
// window's first frame.
namespace ButtonPictures {

QIcon standard(QStyle::StandardPixmap pixmap, const QWidget& widget);

} // namespace ButtonPictures
