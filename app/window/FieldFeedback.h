#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class FormFields;
class FormSource;
class QStatusBar;
class QWidget;

// The parameter fields' answer to typing: what the device cannot take is marked (red, and
// said to screen readers) as soon as a field holds it, and a key a field refuses is said in
// the status bar with a beep instead of being dropped without a sign.
class FieldFeedback : public QObject
{
    Q_OBJECT

public:
    FieldFeedback(FormFields& fields, FormSource& source, QStatusBar& status);

    // The fields the device cannot take as they stand, with why, in the form's order.
    QList<QPair<QWidget*, QString>> problems() const;

    // A field's name as the operator knows it: what a screen reader calls it (its own name,
    // else its label's), without the colon.
    static QString fieldName(const QWidget* field);

private:
    void markProblems();
    void keyRefused(const QString& why);

    FormFields& m_fields;
    FormSource& m_source;
    QStatusBar& m_status;
};
