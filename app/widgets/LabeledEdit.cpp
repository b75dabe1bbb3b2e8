/*
 * Keeps a caption label beside a line edit, although the label is a child of the edit's parent.
 * Changes of position, size, font or parent end in placeLabel(), which works out the label's place
 * from the edit's geometry. The typing limit is left to a validator and also sets the preferred
 * width.
 */
#include "LabeledEdit.h"

#include "TypingLimitValidator.h"

#include <QEvent>
#include <QLabel>

LabeledEdit::LabeledEdit(QWidget* parent) : QLineEdit(parent)
{
    // The label is a sibling, as it sits outside the edit; clicking it focuses the edit.
    m_label = new QLabel(parent);
    m_label->setBuddy(this);
}

LabeledEdit::~LabeledEdit()
{
    // The parent owns the label, which would otherwise outlive the edit; if it is already deleted,
    // the QPointer is null and nothing happens.
    delete m_label;
}

QString LabeledEdit::labelText() const
{
    return m_label->text();
}

void LabeledEdit::setLabelText(const QString& text)
{
    m_label->setText(text);
    placeLabel();
}

void LabeledEdit::setTypingLimit(int limit)
{
    m_typingLimit = limit;
    const QValidator* old = validator();
    setValidator(limit > 0 ? new TypingLimitValidator(limit, this) : nullptr);
    // setValidator() doesn't delete the validator it replaces, which would stay as a child of the
    // edit.
    delete old;
    updateGeometry();
}

QSize LabeledEdit::sizeHint() const
{
    const QSize usual = QLineEdit::sizeHint();
    if (m_typingLimit <= 0)
        return usual;
    const QFontMetrics metrics = fontMetrics();
    const int digits = metrics.horizontalAdvance(QString(m_typingLimit + 1, u'8'));
    // Only the 17 letters are swapped for the digits, so the frame and margins stay in the width.
    return {usual.width() - 17 * metrics.horizontalAdvance(u'x') + digits, usual.height()};
}

void LabeledEdit::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    placeLabel();
}

void LabeledEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeLabel();
}

void LabeledEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    switch (event->type()) {
    case QEvent::ParentChange:
        m_label->setParent(parentWidget());
        // setParent() hides the label, so its visibility is taken from the edit again.
        m_label->setVisible(isVisibleTo(parentWidget()));
        placeLabel();
        break;
    case QEvent::FontChange:
        m_label->setFont(font());
        placeLabel();
        break;
    case QEvent::EnabledChange:
        m_label->setEnabled(isEnabled());
        break;
    default:
        break;
    }
}

void LabeledEdit::placeLabel()
{
    if (!m_label)
        return;
    m_label->adjustSize();
    const QSize size = m_label->size();
    // For an edit at x 100, a label 40 wide goes to 57.
    m_label->move(x() - LabelSpacing - size.width(), y() + (height() - size.height()) / 2);
}
