#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class QWidget;

// Whose parameter set the form holds: a station (or port) it was read from or sent to, a
// file it was loaded from or saved to, or none (the defaults, typed-in values). It keeps the
// fields' values as they were at that moment, marks every field that differs since (bold,
// and a description for screen readers) and gives the window its title and modified mark,
// as desktops show documents: "north (read 14:05)[*] - program title". From the first edit on
// the mark shows, also without a source: those are the edits a question guards.
//
// Apart from that it remembers where the set was last read from (the station and the device
// its port was then): saving it to a file, sending it, or changing the book does not make it
// another station's, so a send elsewhere still asks. Loading a file or taking the defaults
// makes the set the operator's own.
//
// It also marks the fields the device cannot take as they stand (setProblems): their text
// turns red and a screen reader hears why, before the hint.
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

    // The fields as they are now were read from a station (or port) `name`, which was then
    // the device `device`.
    void setRead(const QString& name, const QString& device);
    // The fields as they are now went to the station (or port) `name`.
    void setSent(const QString& name);
    // The fields as they are now were saved to a file.
    void setSaved(const QString& path);
    // The fields as they are now came from a file: the operator's own set.
    void setLoaded(const QString& path);
    // The fields hold a set the logbook kept of a station at a moment (UTC): as if read from
    // it (then the device `device`), so sending it elsewhere asks first.
    void setLogbookEntry(const QString& name, const QString& device, const QDateTime& time);
    // No source: what the fields hold now is the start (the defaults), the operator's own.
    void setNone();

    Kind kind() const { return m_kind; }
    QString name() const { return m_name; } // the station, the port or the file's path
    // The fields differ from the source; never without one.
    bool modified() const { return !m_changed.isEmpty(); }
    // The fields differ from what they were when the source was last set, whatever it is:
    // edits neither sent nor saved.
    bool unsaved() const { return m_unsaved; }
    QList<QWidget*> changedFields() const { return m_changed; }

    // Where the set was last read from; an empty name when it is the operator's own.
    struct Origin
    {
        QString name;   // the station, or a port not in the book
        QString device; // the device that name was when the set was read
    };
    Origin readFrom() const { return m_origin; }
    // A send to `name` (now the device `device`) needs the operator's word: the set was read
    // from another station or another device.
    bool sendNeedsConfirmation(const QString& name, const QString& device) const;

    // The fields the device cannot take as they are, with why; the rest unmarked.
    void setProblems(const QHash<QWidget*, QString>& problems);
    QList<QWidget*> problemFields() const { return m_problems.keys(); }

    // The widget's value as compared: text, check state or chosen item.
    static QVariant valueOf(const QWidget* field);

    // While one is alive, field changes are compared once, when the last one ends, instead of
    // once per field: for the program filling the whole form.
    class Hold
    {
    public:
        explicit Hold(FormSource& source);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        FormSource& m_source;
    };

signals:
    // A field's value changed (typed, or set by the program); marks and title are updated.
    void fieldsChanged();

public slots:
    // Compares the fields with the source again; the window calls it after it fills them.
    void update();

private:
    void take(Kind kind, const QString& name);
    void mark(QWidget* field, bool changed);
    void showTitle();

    QWidget& m_window;
    QList<QWidget*> m_fields;
    QString m_programTitle;
    QList<QVariant> m_values;
    QList<QWidget*> m_changed;
    QHash<QWidget*, QString> m_problems;
    Kind m_kind = Kind::None;
    QString m_name;
    Origin m_origin;
    bool m_read = false;
    bool m_unsaved = false;
    QTime m_at;
    QDateTime m_entryTime; // a set of the logbook: when it was kept; else invalid
    int m_holds = 0;
    bool m_held = false; // a change came during a hold
};
