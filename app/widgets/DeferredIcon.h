#pragma once

#include <QIcon>
#include <QIconEngine>
#include <functional>
#include <memory>

// An icon made only when it is first drawn or measured: for a picture a widget carries from
// its start but seldom shows. Until then it is a picture that is there (never null).
class DeferredIcon : public QIconEngine
{
public:
    static QIcon make(std::function<QIcon()> maker);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override { return false; }

private:
    // Shared by the copies, so the icon is made once.
    struct Made
    {
        std::function<QIcon()> maker;
        QIcon icon;
        bool done = false;
    };
    explicit DeferredIcon(std::shared_ptr<Made> made) : m_made(std::move(made)) {}
    const QIcon& icon();

    std::shared_ptr<Made> m_made;
};
