#include "TypingLimitValidator.h"

#include <QLineEdit>

TypingLimitValidator::TypingLimitValidator(int limit, QLineEdit* edit)
    : QValidator(edit), m_limit(limit), m_edit(edit)
{
    m_acceptedLength = edit->text().size();
}

QValidator::State TypingLimitValidator::validate(QString& input, int&) const
{
    // setText() resets the edit's modified state before the text is validated, so an
    // unmodified edit means the program put the text there.
    const bool byProgram = !m_edit->isModified();
    if (byProgram || input.size() <= m_limit || input.size() <= m_acceptedLength) {
        m_acceptedLength = input.size();
        return Acceptable;
    }
    return Invalid;
}
