/*
 * Wraps a Qt style to postpone two tool bar icons and to load one Fusion picture ahead of its use.
 * standardIcon() answers for the two extension buttons with a DeferredIcon and passes other
 * requests on. Before the first group box frame is drawn, drawPrimitive() puts its picture into
 * QPixmapCache under the key from pixmapCacheKey(), then lets the wrapped style draw.
 */
#include "WindowStyle.h"

#include "DeferredIcon.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleOption>
#include <cstring>

WindowStyle::WindowStyle() = default;

QIcon WindowStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                const QWidget* widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton &&
        standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The direction is the one thing Qt's styles take from the option for these pictures; it
    // is decided now, as they would.
    const bool rightToLeft =
        option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    // The maker may run long after this call. If the style has been deleted by then, the pointer
    // is null and the icon is empty; option and widget are not captured, as they may be gone too.
    const QPointer<QStyle> style = baseStyle();
    return DeferredIcon::make([style, standardIcon, rightToLeft] {
        if (!style)
            return QIcon();
        QStyleOption direction;
        direction.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
        return style->standardIcon(standardIcon, &direction, nullptr);
    });
}

const QStyle& WindowStyle::base(const QStyle& style)
{
    // Looks through one proxy only; a style that is no proxy comes back as it is.
    const auto* proxy = qobject_cast<const QProxyStyle*>(&style);
    return proxy && proxy->baseStyle() ? *proxy->baseStyle() : style;
}

void WindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const
{
    if (element == PE_FrameGroupBox && !m_groupBoxFrameRead) {
        // Set before the attempt, so a failed read or another base style isn't tried again at each
        // frame.
        m_groupBoxFrameRead = true;
        if (base(*this).name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {
            const QString file =
                QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
            QImageReader reader(file, "png");
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            // Without an image the cache is left alone and drawing goes on as usual.
            if (!image.isNull())
                QPixmapCache::insert(pixmapCacheKey(file), QPixmap::fromImage(image));
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// Follows the key QPixmap builds when it loads a file by name; with any difference the inserted
// picture would not be found.
QString WindowStyle::pixmapCacheKey(const QString& fileName)
{
    // Each value's bytes in memory order, each byte's low hexadecimal digit first.
    const auto hex = [](const auto value) {
        // On a little-endian machine the uint 0x1f has the bytes 1f 00 00 00 and becomes
        // "f1000000".
        unsigned char bytes[sizeof(value)];
        std::memcpy(bytes, &value, sizeof(value));
        QString text;
        for (const unsigned char byte : bytes) {
            text += QLatin1Char("0123456789abcdef"[byte & 0xf]);
            text += QLatin1Char("0123456789abcdef"[byte >> 4]);
        }
        return text;
    };
    const QFileInfo info(fileName);
    return QLatin1String("qt_pixmap") + info.absoluteFilePath() +
           hex(uint(info.lastModified().toSecsSinceEpoch())) + hex(quint64(info.size())) +
           hex(uint(0)); // QPlatformPixmap::PixmapType
}
