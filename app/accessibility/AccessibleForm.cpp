/*
 * Derives accessible names and descriptions from the texts a form already has. complete() walks
 * all descendants and fills only what is still empty, so names set in the form win; nameOf()
 * cleans the captions it uses.
 */
#include "AccessibleForm.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QWidget>

QString AccessibleForm::nameOf(const QString& caption)
{
    QString name;
    const QString trimmed = caption.trimmed();
    // "&Save && exit" becomes "Save & exit": each marker is skipped and the character after it
    // taken as it is. A lone ampersand at the very end has nothing to mark and stays.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        // "&&" stands for one ampersand; a single one marks the mnemonic.
        if (trimmed.at(i) == u'&' && i + 1 < trimmed.size())
            ++i;
        name += trimmed.at(i);
    }
    return name;
}

void AccessibleForm::complete(QWidget& form)
{
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        if (widget->accessibleName().isEmpty()) {
            if (auto* box = qobject_cast<QGroupBox*>(widget))
                widget->setAccessibleName(nameOf(box->title()));
            else if (auto* button = qobject_cast<QAbstractButton*>(widget);
                     button && button->text() != button->text().trimmed())
                widget->setAccessibleName(nameOf(button->text()));
        }
        // A field takes its label's text as its name; padding blanks are no part of it.
        if (auto* label = qobject_cast<QLabel*>(widget);
            label && label->buddy() && label->buddy()->accessibleName().isEmpty() &&
            label->text() != label->text().trimmed())
            label->buddy()->setAccessibleName(nameOf(label->text()));
        if (widget->accessibleDescription().isEmpty() && !widget->statusTip().isEmpty())
            widget->setAccessibleDescription(widget->statusTip());
    }
}
