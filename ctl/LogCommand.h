#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QStringList>

// The options of `nuvctl log` beyond --since and --json, for the one parser of every command;
// the command itself is Nuvctl::log, in LogCommand.cpp.
namespace LogCommand {
QList<QCommandLineOption> options();
QStringList optionNames();
} // namespace LogCommand
