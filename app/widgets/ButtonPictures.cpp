#include "ButtonPictures.h"

#include "WindowStyle.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>
#include <QtMath>
#include <initializer_list>

namespace {

// Qt's built-in pictures of the standard icons the window uses: their file names and the
// sizes Qt's common style gives them.
struct BuiltIn
{
    QStyle::StandardPixmap pixmap;
    const char* name;
    std::initializer_list<int> sizes;
};

constexpr BuiltIn BuiltIns[] = {
    {QStyle::SP_ArrowRight, "right", {16, 32, 128}},
    {QStyle::SP_ArrowDown, "down", {16, 32, 128}},
    {QStyle::SP_ArrowUp, "up", {16, 32, 128}},
    {QStyle::SP_BrowserReload, "refresh", {24, 32}},
    {QStyle::SP_DialogCloseButton, "standardbutton-close", {16, 32, 128}},
};

// Whether the style draws Qt's built-in picture: one of Qt's own styles, and no icon theme of
// the desktop for it to ask first (the generic fallback theme has no such icons).
bool drawsBuiltIns(const QStyle& style)
{
    const QString name = WindowStyle::base(style).name();
    if (name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0 &&
        name.compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0)
        return false;
    return !QGuiApplication::desktopSettingsAware() || QIcon::themeName().isEmpty() ||
           QIcon::themeName() == QIcon::fallbackThemeName();
}

// The picture from Qt's resources in the sizes a button on this screen draws from: up to the
// first that is at least as large as the button's picture in device pixels (QIcon takes that
// one and scales it down). Null when Qt has no such file.
QIcon builtIn(const BuiltIn& picture, int devicePixels)
{
    QIcon icon;
    for (const int size : picture.sizes) {
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                .arg(QLatin1String(picture.name))
                                .arg(size),
                            "png");
        // PNG, and only PNG: the image format plugins are not asked whether they want it.
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(image));
        if (size >= devicePixels)
            break;
    }
    return icon;
}

} // namespace

namespace ButtonPictures {

QIcon standard(QStyle::StandardPixmap pixmap, const QWidget& widget)
{
    QStyle* style = widget.style();
    if (drawsBuiltIns(*style)) {
        const int logical = style->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, &widget);
        const int devicePixels = qCeil(logical * widget.devicePixelRatioF());
        for (const BuiltIn& picture : BuiltIns) {
            if (picture.pixmap != pixmap)
                continue;
            if (QIcon icon = builtIn(picture, devicePixels); !icon.isNull())
                return icon;
        }
    }
    return style->standardIcon(pixmap, nullptr, &widget);
}

} // namespace ButtonPictures
