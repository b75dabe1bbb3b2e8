#include "FormSource.h"

#include "ShownName.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

FormSource::FormSource(QWidget& window, QList<QWidget*> fields, QString programTitle)
    : QObject(&window), m_window(window), m_fields(std::move(fields)),
      m_programTitle(std::move(programTitle))
{
    for (QWidget* field : std::as_const(m_fields)) {
        // Every way a field's value changes, typed or set by the program.
        if (auto* box = qobject_cast<QCheckBox*>(field))
            connect(box, &QCheckBox::toggled, this, &FormSource::update);
        else if (auto* combo = qobject_cast<QComboBox*>(field)) {
            connect(combo, &QComboBox::currentIndexChanged, this, &FormSource::update);
            connect(combo, &QComboBox::editTextChanged, this, &FormSource::update);
        } else if (auto* edit = qobject_cast<QLineEdit*>(field))
            connect(edit, &QLineEdit::textChanged, this, &FormSource::update);
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) {
            // Steps and the program's setText both end up in the spin field's own edit.
            if (auto* inner = spin->findChild<QLineEdit*>())
                connect(inner, &QLineEdit::textChanged, this, &FormSource::update);
        }
    }
    setNone();
}

QVariant FormSource::valueOf(const QWidget* field)
{
    if (const auto* box = qobject_cast<const QCheckBox*>(field))
        return box->isChecked();
    if (const auto* combo = qobject_cast<const QComboBox*>(field))
        return QStringLiteral("%1:%2").arg(combo->currentIndex()).arg(combo->currentText());
    if (const auto* edit = qobject_cast<const QLineEdit*>(field))
        return edit->text();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(field))
        return spin->text();
    return {};
}

void FormSource::setRead(const QString& name, const QString& device)
{
    setLogbookEntry(name, device, {});
}

void FormSource::setLogbookEntry(const QString& name, const QString& device, const QDateTime& time)
{
    m_read = true;
    m_entryTime = time;
    m_origin = {name, device};
    take(Kind::Device, name);
}

void FormSource::setSent(const QString& name)
{
    m_read = false;
    m_entryTime = {};
    take(Kind::Device, name);
}

void FormSource::setSaved(const QString& path)
{
    take(Kind::File, path);
}

void FormSource::setLoaded(const QString& path)
{
    m_origin = {};
    take(Kind::File, path);
}

void FormSource::setNone()
{
    m_origin = {};
    take(Kind::None, {});
}

void FormSource::take(Kind kind, const QString& name)
{
    m_kind = kind;
    m_name = name;
    m_at = QTime::currentTime();
    m_values.clear();
    for (const QWidget* field : std::as_const(m_fields))
        m_values << valueOf(field);
    update();
}

bool FormSource::sendNeedsConfirmation(const QString& name, const QString& device) const
{
    return !m_origin.name.isEmpty() && (m_origin.name != name || m_origin.device != device);
}

void FormSource::setProblems(const QHash<QWidget*, QString>& problems)
{
    if (problems == m_problems)
        return;
    m_problems = problems;
    for (QWidget* field : std::as_const(m_fields))
        mark(field, m_changed.contains(field));
}

FormSource::Hold::Hold(FormSource& source) : m_source(source)
{
    ++m_source.m_holds;
}

FormSource::Hold::~Hold()
{
    if (--m_source.m_holds == 0 && m_source.m_held) {
        m_source.m_held = false;
        m_source.update();
    }
}

void FormSource::update()
{
    if (m_holds > 0) {
        m_held = true;
        return;
    }
    m_changed.clear();
    m_unsaved = false;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        QWidget* field = m_fields[i];
        const bool differs = valueOf(field) != m_values.value(i);
        m_unsaved = m_unsaved || differs;
        // Without a source nothing is marked: there is nothing to differ from.
        const bool changed = m_kind != Kind::None && differs;
        if (changed)
            m_changed << field;
        mark(field, changed);
    }
    showTitle();
    emit fieldsChanged();
}

void FormSource::mark(QWidget* field, bool changed)
{
    // Bold reads the same in every theme and colour scheme; the description is what a
    // screen reader says about the field.
    QFont font = field->font();
    if (font.bold() != changed) {
        font.setBold(changed);
        field->setFont(font);
    }
    // Red text for what the device cannot take; the window's own colours otherwise.
    const QString problem = m_problems.value(field);
    const bool red = field->property("nuvProblem").toBool();
    if (red != !problem.isEmpty()) {
        QPalette palette = field->palette();
        if (problem.isEmpty()) {
            palette = QPalette();
        } else {
            palette.setColor(QPalette::Text, QColor(0xb0, 0, 0));
            palette.setColor(QPalette::WindowText, QColor(0xb0, 0, 0));
        }
        field->setPalette(palette);
        field->setProperty("nuvProblem", !problem.isEmpty());
    }
    // The field's hint stays its description; the marks come first.
    QStringList parts;
    if (!problem.isEmpty())
        parts << problem;
    if (changed)
        parts << tr("Changed: differs from %1")
                     .arg(ShownName::of(m_kind == Kind::File ? QFileInfo(m_name).fileName()
                                                             : m_name));
    if (!field->statusTip().isEmpty())
        parts << field->statusTip();
    // Told to assistive technology only when it changes.
    const QString description = parts.join(QStringLiteral(". "));
    if (field->accessibleDescription() != description)
        field->setAccessibleDescription(description);
}

void FormSource::showTitle()
{
    QString label;
    switch (m_kind) {
    case Kind::None:
        // Nothing to name: the program's title alone, as at the start, and the desktop's
        // modified mark from the first edit on.
        m_window.setWindowFilePath({});
        m_window.setWindowTitle(m_unsaved ? m_programTitle + QStringLiteral("[*]")
                                          : m_programTitle);
        m_window.setWindowModified(m_unsaved);
        return;
    case Kind::Device:
        label = m_entryTime.isValid()
                    ? tr("%1 (logbook %2 UTC)")
                          .arg(ShownName::of(m_name),
                               m_entryTime.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                    : (m_read ? tr("%1 (read %2)") : tr("%1 (sent %2)"))
                          .arg(ShownName::of(m_name), m_at.toString(QStringLiteral("HH:mm")));
        m_window.setWindowFilePath({});
        break;
    case Kind::File:
        // A name with a newline or a turn of direction in it would break or turn the title.
        label = ShownName::of(QFileInfo(m_name).fileName());
        m_window.setWindowFilePath(m_name);
        break;
    }
    // "[*]" is where the desktop's modified mark goes.
    m_window.setWindowTitle(QStringLiteral("%1[*] - %2").arg(label, m_programTitle));
    m_window.setWindowModified(modified());
}
