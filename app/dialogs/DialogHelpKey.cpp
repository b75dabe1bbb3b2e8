#include "DialogHelpKey.h"

#include "HelpFile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

DialogHelpKey::DialogHelpKey(std::function<void(const QString& keyword)> help)
    : m_help(std::move(help))
{
}

void DialogHelpKey::watch(QWidget& dialog, const QString& keyword)
{
    dialog.setProperty("helpKeyword", keyword);
    // The key comes to the dialog once the control with the focus has ignored it; the
    // shortcut override catches it before a control that would take it.
    dialog.installEventFilter(this);
}

bool DialogHelpKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return false;
    }
    auto* dialog = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    const QString keyword =
        HelpFile::keywordOf(focus && dialog && dialog->isAncestorOf(focus) ? focus : dialog);
    if (m_help)
        m_help(keyword);
    return true;
}
