#pragma once

#include <QProxyStyle>

// The application's style as the desktop chose it, drawing the same, with two of Qt's
// pictures read differently. Qt's own styles read them through the image reader without
// naming their format, which loads every image format plugin (GIF, ICO, JPEG, SVG) to ask
// whether one wants a PNG: about 4 million instructions before the window's first frame.
// The arrow of a menu bar too narrow for its menus is read when it is first shown, not when
// the menu bar is made; Fusion's group box frame is read as PNG, and only PNG, into the
// pixmap cache where Fusion then finds it.
class WindowStyle : public QProxyStyle
{
    Q_OBJECT

public:
    WindowStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                       const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

    // The key under which QPixmap caches a picture it loads from a file (Qt 6.4's, which a
    // test checks against QPixmap's own).
    static QString pixmapCacheKey(const QString& fileName);

    // The style a proxy stands for (the style itself otherwise), whose name tells which
    // pictures it draws.
    static const QStyle& base(const QStyle& style);

private:
    mutable bool m_groupBoxFrameRead = false;
};
