#pragma once

#include "ParameterSet.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// What `nuvctl check` found, told as a monitoring plugin tells it (Nagios, Icinga): a summary
// line first, "NUV CRITICAL - 1 unreachable, 1 differs, 6 same | same=6 ...", then one line a
// station, and the exit status of the worst (ExitStatus::Check). The states and the summary
// are the same words in every language: monitoring systems and scripts read them.
class DriftCheck
{
public:
    enum class State
    {
        Same,
        Differs,
        Unreachable,
        NeverWritten, // nothing to compare with
    };
    struct Station
    {
        QString name;
        QString port;
        State state = State::NeverWritten;
        QStringList changed; // Differs: the fields, in the order of their positions
        // Differs: "name: should hold -> holds" for each field, and the command that puts the
        // set back.
        QStringList differences;
        QString putBack;
        QString text; // Unreachable: the device's or the link's words; else a note
        bool stopped = false;
    };

    static Station compared(const QString& name, const QString& port, const ParameterSet& reference,
                            const ParameterSet& held, const QString& putBack = {});
    static Station unreachable(const QString& name, const QString& port, const QString& text,
                               bool stopped);
    static Station neverWritten(const QString& name, const QString& port, const QString& note = {});

    void add(const Station& station) { m_stations << station; }

    // The summary line, then a line a station (name, state, and the fields or the words; for
    // a station that differs, each field's value it should hold and the one it holds, then
    // the command that puts the set back).
    QString text() const;
    QJsonObject json() const;
    // The worst state: Unreachable, then Differs, then NeverWritten; Stopped after Ctrl+C.
    int exitStatus() const;

    // The one line of a check that could not run at all (exit status Check::Unknown).
    static QString couldNotRun(const QString& why);

private:
    QString summary() const;

    QList<Station> m_stations;
};
