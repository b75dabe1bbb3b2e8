#pragma once

#include "WindowDialogs.h"

#include <QPointer>

class QWidget;
class TAboutDlg;

// The desktop's own dialogs, modal over the given window.
class SystemDialogs : public WindowDialogs
{
public:
    explicit SystemDialogs(QWidget& window) : m_window(window) {}

    void message(const QString& caption, const QString& text, bool errorIcon) override;
    QString askFile(FileDialog kind) override;
    bool openUrl(const QUrl& url) override;
    bool ask(const QString& caption, const QString& text) override;
    EditsChoice askAboutEdits(const QString& caption, const QString& text) override;
    bool editStations(StationBook& book) override;
    QString askNetworkPort(const QString& current) override;
    void about() override;
    std::optional<LogEntry> history(const QString& station, const Logbook& logbook) override;
    std::optional<QString> chooseLogbook(const QString& where) override;

    // The About box, made hidden the first time it is needed and kept with the window (the
    // program makes it right after the window's first frame, so it opens at once).
    TAboutDlg& aboutBox();

private:
    QWidget& m_window;
    QPointer<TAboutDlg> m_about;
};
