#pragma once

#include "DialogHelpKey.h"
#include "WindowDialogs.h"

#include <QPointer>
#include <functional>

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
    QString addedStation() const override { return m_addedStation; }
    void about() override;
    std::optional<LogEntry> history(const QString& station, const Logbook& logbook) override;
    std::optional<QString> chooseLogbook(const QString& where) override;

    // The About box, made hidden the first time it is needed and kept with the window (the
    // program makes it right after the window's first frame, so it opens at once).
    TAboutDlg& aboutBox();

    // What F1 in one of these dialogs opens: the help at a keyword's section (the window's).
    void setHelp(std::function<void(const QString& keyword)> help) { m_onHelp = std::move(help); }

private:
    QWidget& m_window;
    std::function<void(const QString&)> m_onHelp;
    DialogHelpKey m_helpKey{[this](const QString& keyword) {
        if (m_onHelp)
            m_onHelp(keyword);
    }};
    QPointer<TAboutDlg> m_about;
    QString m_addedStation;
    // The Stations dialog is open: a network port asked for there goes into the book anyway.
    bool m_editingStations = false;
};
