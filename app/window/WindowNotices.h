#pragma once

#include "Logbook.h"
#include "ParameterSet.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

class QBoxLayout;
class QLabel;

// What the window has to say of the logbook where the operator looks, under the fields, for
// as long as it holds: that entries wait on this PC because the logbook cannot take them now,
// and, after a read, whether the station holds the set last written to it (or which fields
// differ, and who wrote it when). Each is a label of its own, hidden while it has nothing to
// say, read by screen readers like the rest of the form.
class WindowNotices : public QObject
{
    Q_OBJECT

public:
    // The labels go at the end of layout.
    WindowNotices(QWidget& window, QBoxLayout& layout);

    void setKept(const QString& text);
    void setDrift(const QString& text);
    QLabel& keptLabel() const { return *m_kept; }
    QLabel& driftLabel() const { return *m_drift; }

    // What to say of a station (or of a port not in the book, station empty) that was just
    // read and holds held, against its last successful write in logbook; empty when the
    // logbook has none. Reads the logbook: call it off the window's thread.
    static QString driftText(const Logbook& logbook, const QString& station, const QString& port,
                             const ParameterSet& held);

private:
    QLabel* m_kept;
    QLabel* m_drift;
};
