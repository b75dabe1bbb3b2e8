#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class QWidget;

// Whose parameter set the form holds: a station (or port) it was read from or sent to, a
// file it was loaded from or saved to, or none (the defaults, typed-in values). It keeps the
// fields' values as they were at that moment, marks every field that differs since (bold,
// and a description for screen readers) and gives the window its title and modified mark,
// as desktops show documents: "north (read 14:05)[*] - program title".
class FormSource : public QObject
{
    Q_OBJECT

public:
    enum class Kind
    {
        None,
        Device, // a station's name, or a port that is not in the book
        File,
    };

    // fields: the parameter widgets (check boxes, combo boxes, edits, spin fields).
    FormSource(QWidget& window, QList<QWidget*> fields, QString programTitle);

    // The fields as they are now came from the device (read) or went to it (sent).
    void setDevice(const QString& name, bool read);
    // The fields hold a set the logbook kept of a station at a moment (UTC): as if read from
    // it then, so sending it to another station asks first.
    void setLogbookEntry(const QString& name, const QDateTime& time);
    void setFile(const QString& path);
    // No source: what the fields hold now is the start.
    void setNone();

    Kind kind() const { return m_kind; }
    QString name() const { return m_name; } // the station, the port or the file's path
    // The fields differ from the source; never without one.
    bool modified() const { return !m_changed.isEmpty(); }
    // The fields differ from what they were when the source was last set, whatever it is:
    // edits neither sent nor saved.
    bool unsaved() const { return m_unsaved; }
    QList<QWidget*> changedFields() const { return m_changed; }
    // A send to target needs the operator's word: the set came from another station.
    bool sendNeedsConfirmation(const QString& target) const;

    // The widget's value as compared: text, check state or chosen item.
    static QVariant valueOf(const QWidget* field);

public slots:
    // Compares the fields with the source again; the window calls it after it fills them.
    void update();

private:
    void take(Kind kind, const QString& name);
    void showTitle();

    QWidget& m_window;
    QList<QWidget*> m_fields;
    QString m_programTitle;
    QList<QVariant> m_values;
    QList<QWidget*> m_changed;
    Kind m_kind = Kind::None;
    QString m_name;
    bool m_read = false;
    bool m_unsaved = false;
    QTime m_at;
    QDateTime m_entryTime; // a set of the logbook: when it was kept; else invalid
};
