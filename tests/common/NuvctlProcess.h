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

// nuvctl ends with 0 to 3, or 130 after Ctrl+C. Any other status is not its own (a sanitizer's
// report, 66 under ThreadSanitizer, or a crash): its standard error, where that report went,
// is shown in the test's log, which otherwise tells only the status.
inline void showForeignEnd(int exitCode, const QString& err)
{
    if ((exitCode >= 0 && exitCode <= 3) || exitCode == 130)
        return;
    qWarning("nuvctl ended with %d; its standard error:\n%s", exitCode, qPrintable(err));
}

inline NuvctlResult runNuvctlProgram(const QString& program, const QStringList& arguments,
                                     const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        qFatal("nuvctl did not finish");
    NuvctlResult r;
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    showForeignEnd(r.exitCode, r.err);
    return r;
}
