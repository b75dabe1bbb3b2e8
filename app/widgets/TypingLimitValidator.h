#pragma once

#include <QValidator>

class QLineEdit;

// A length limit for typing only. Text the program sets stays whole however long it is;
// the user may shorten it but no edit may make the text longer than the limit or, when it
// already is longer, longer than it was.
class TypingLimitValidator : public QValidator
{
    Q_OBJECT

public:
    TypingLimitValidator(int limit, QLineEdit* edit);

    int limit() const { return m_limit; }
    State validate(QString& input, int& pos) const override;

private:
    int m_limit;
    QLineEdit* m_edit;
    mutable qsizetype m_acceptedLength = 0;
};
