#pragma once

#include <QList>

class QAction;
class QWidget;
namespace Ui {
class TMainForm;
}

// What the window's buttons and menu entries look like and which keys reach them, and which
// of them a transfer switches off. The window connects them to its handlers.
class WindowActions
{
public:
    // Pictures to the right of the buttons' captions, as window's style draws them.
    static void setPictures(Ui::TMainForm& form, const QWidget& window);
    // The desktop's own keys for files, quitting and help; one key each for the device.
    static void setShortcuts(Ui::TMainForm& form);

    // Every button and menu entry that would act; the help stays on during a transfer.
    static QList<QWidget*> buttonsOff(const Ui::TMainForm& form);
    static QList<QAction*> actionsOff(const Ui::TMainForm& form);
};
