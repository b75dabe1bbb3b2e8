#pragma once

#include "WindowDialogs.h"

class QWidget;

// The desktop's own dialogs, modal over the given window.
class SystemDialogs : public WindowDialogs
{
public:
    explicit SystemDialogs(QWidget& window) : m_window(window) {}

    void message(const QString& caption, const QString& text, bool errorIcon) override;
    QString askFile(FileDialog kind) override;
    bool openUrl(const QUrl& url) override;
    bool ask(const QString& caption, const QString& text) override;
    bool editStations(StationBook& book) override;

private:
    QWidget& m_window;
};
