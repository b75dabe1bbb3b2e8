#include "WindowNotices.h"

#include "ChangedFields.h"
#include "ParameterFieldTable.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

QLabel* noticeLabel(QWidget& window, const QString& name, const QString& accessibleName)
{
    auto* label = new QLabel(&window);
    label->setObjectName(name);
    label->setAccessibleName(accessibleName);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMargin(4);
    label->hide();
    return label;
}

void show(QLabel& label, const QString& text)
{
    label.setText(text);
    label.setVisible(!text.isEmpty());
}

// "alarm_k 4 -> 7" for a field, "reserved 3 00 -> 01" for a reserved position.
QString change(const QString& name, const ParameterSet& written, const ParameterSet& held)
{
    if (const ParameterFieldEntry* field = ParameterFieldTable::find(name))
        return QStringLiteral("%1 %2 \u2192 %3")
            .arg(name, ParameterFieldTable::valueText(*field, written),
                 ParameterFieldTable::valueText(*field, held));
    const std::size_t position = name.section(u' ', 1).toUInt();
    if (position >= held.size())
        return name;
    return QStringLiteral("%1 %2 \u2192 %3")
        .arg(name)
        .arg(written[position], 2, 16, QLatin1Char('0'))
        .arg(held[position], 2, 16, QLatin1Char('0'));
}

} // namespace

WindowNotices::WindowNotices(QWidget& window, QBoxLayout& layout)
    : QObject(&window),
      m_kept(noticeLabel(window, QStringLiteral("LogbookKept_Label"), tr("Logbook notice"))),
      m_drift(noticeLabel(window, QStringLiteral("StationDrift_Label"), tr("The station's set")))
{
    layout.addWidget(m_drift);
    layout.addWidget(m_kept);
}

void WindowNotices::setKept(const QString& text)
{
    show(*m_kept, text);
}

void WindowNotices::setDrift(const QString& text)
{
    show(*m_drift, text);
}

QString WindowNotices::driftText(const Logbook& logbook, const QString& station,
                                 const QString& port, const ParameterSet& held)
{
    const Logbook::Lookup lookup =
        station.isEmpty() ? logbook.lastWrittenToPort(port) : logbook.lastWritten(station);
    const QString name = station.isEmpty() ? port : station;
    if (lookup.damaged)
        return tr("The logbook's last write to %1 is damaged, so it cannot tell whether %1 "
                  "holds it: %2")
            .arg(name, lookup.problem);
    if (!lookup.entry)
        return {};
    const LogEntry& entry = *lookup.entry;
    const QString who =
        tr("written %1 UTC by %2@%3")
            .arg(entry.timeText().left(19).replace(u'T', u' '), entry.user, entry.host);
    const QStringList changed = changedFields(*entry.set, held);
    if (changed.isEmpty())
        return tr("%1 holds its last written set (%2).").arg(name, who);
    QStringList changes;
    for (const QString& field : changed)
        changes << change(field, *entry.set, held);
    return tr("%1 no longer holds its last written set (%2): %3.")
        .arg(name, who, changes.join(QStringLiteral(", ")));
}
