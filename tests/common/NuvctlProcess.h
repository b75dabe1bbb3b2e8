/*
 * Runs a given program as a child process and hands back its exit code and both output streams as
 * text once it has ended.
 */
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The shipped nuvctl run to its end: exit status (-1 when it crashed) and both streams.
struct NuvctlResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

inline NuvctlResult runNuvctlProgram(const QString& program, const QStringList& arguments,
                                     const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // This also returns false when the program could not be started, so a wrong path ends here
    // too, in qFatal.
    if (!process.waitForFinished(60000))
        qFatal("nuvctl did not finish");
    NuvctlResult r;
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}
