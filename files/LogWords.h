#pragma once

#include "LogEntry.h"

#include <QCoreApplication>
#include <QString>

// An entry's words in the language of whoever reads it, for the window and nuvctl alike: an
// entry keeps what happened as data (operation, outcome, LogEntry::said), so the program that
// shows it says it in its own reader's words. An entry recorded as words alone keeps them.
class LogWords
{
    Q_DECLARE_TR_FUNCTIONS(LogWords)

public:
    // What the operator was told.
    static QString text(const LogEntry& entry);
    // The kind of entry: "Read", "Write", "Clock set", ...
    static QString operation(const QString& key);
    // The outcome as one short word.
    static QString outcome(const QString& key);
};
