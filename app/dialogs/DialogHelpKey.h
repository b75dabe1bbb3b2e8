#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

// F1 in a dialog of the window: the help at the section of the control that has the focus,
// else of the dialog itself (their "helpKeyword" properties). A dialog is a window of its
// own, so the key never reaches the main window's F1.
class DialogHelpKey : public QObject
{
    Q_OBJECT

public:
    // help: opens the help at a keyword's section.
    explicit DialogHelpKey(std::function<void(const QString& keyword)> help);

    // Gives dialog its keyword and its F1.
    void watch(QWidget& dialog, const QString& keyword);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString&)> m_help;
};
