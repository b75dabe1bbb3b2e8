#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

// An edit with its caption to its left, 3 pixels away and vertically centred, and an
// optional length limit that binds typing only. In a layout, the owner adds label() to the
// layout just left of the edit (3 pixels apart), so the layout reserves its room.
class LabeledEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString labelText READ labelText WRITE setLabelText)
    Q_PROPERTY(int typingLimit READ typingLimit WRITE setTypingLimit)

public:
    static constexpr int LabelSpacing = 3;

    explicit LabeledEdit(QWidget* parent = nullptr);
    ~LabeledEdit() override;

    QString labelText() const;
    void setLabelText(const QString& text);

    int typingLimit() const { return m_typingLimit; }
    // 0: no limit.
    void setTypingLimit(int limit);

    QLabel* label() const { return m_label; }

    // With a limit, wide enough for that many digits and one more, not the usual 17 letters.
    QSize sizeHint() const override;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeLabel();

    QPointer<QLabel> m_label;
    int m_typingLimit = 0;
};
