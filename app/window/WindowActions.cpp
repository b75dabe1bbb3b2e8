#include "WindowActions.h"

#include "ButtonPictures.h"
#include "PictureButton.h"
#include "ui_mainfrm.h"

#include <QAction>
#include <QStyle>

void WindowActions::setPictures(Ui::TMainForm& form, const QWidget& window)
{
    // PictureButton puts them to the right; QIcon derives the disabled state.
    const auto picture = [&window](QAbstractButton* button, QStyle::StandardPixmap pixmap) {
        button->setIcon(ButtonPictures::standard(pixmap, window));
    };
    // The three clock buttons share one picture, read once.
    const QIcon right = ButtonPictures::standard(QStyle::SP_ArrowRight, window);
    for (QAbstractButton* button : {form.Date_Button, form.Time_Button, form.Utc_Button})
        button->setIcon(right);
    picture(form.Default_Button, QStyle::SP_BrowserReload);
    picture(form.Empfangen_Button, QStyle::SP_ArrowDown);
    picture(form.Senden_Button, QStyle::SP_ArrowUp);
    picture(form.Quit_Button, QStyle::SP_DialogCloseButton);
}

void WindowActions::setShortcuts(Ui::TMainForm& form)
{
    form.Parametersatzladen->setShortcut(QKeySequence::Open);
    form.Menu_Speichern->setShortcut(QKeySequence::Save);
    // Not every desktop names a key for quitting; Ctrl+Q is the one they all know.
    const QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
    form.Menu_Beenden->setShortcuts(
        quit.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)} : quit);
    form.Menu_Empfangen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // Ctrl+Enter sends, as in mail programs; the plain Enter stays the date's.
    form.Menu_Senden->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    form.Menu_UtcClock->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // F1 is shown beside the program's help but stays the window's own key, which opens the
    // help at the focused field's keyword, else at the program's contents.
    form.HilfeMenu_Hilfe->setShortcut(QKeySequence::HelpContents);
    form.HilfeMenu_Hilfe->setShortcutContext(Qt::WidgetShortcut);
}

QList<QWidget*> WindowActions::buttonsOff(const Ui::TMainForm& form)
{
    return {form.Date_Button,      form.Time_Button,   form.Utc_Button, form.Default_Button,
            form.Empfangen_Button, form.Senden_Button, form.Quit_Button};
}

QList<QAction*> WindowActions::actionsOff(const Ui::TMainForm& form)
{
    return {form.Parametersatzladen, form.Menu_Speichern, form.Menu_Stations,  form.Menu_History,
            form.Menu_Logbook,       form.Menu_Beenden,   form.Menu_Empfangen, form.Menu_Senden,
            form.Menu_UtcClock,      form.HILFEMENU_Ueber};
}
