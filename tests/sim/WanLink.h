#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>

// A far network of the test's own: two network namespaces, each with a vde_switch and a tap
// in it, joined by a wirefilter whose delay, jitter and loss change while it runs. The near
// side has 192.0.2.1, the far side 192.0.2.2 (documentation addresses, which never leave the
// machine). The names are unique to the process and the link, so tests may run side by side.
// Needs root and Debian's vde2; up() says whether it came up. Torn down when destroyed.
class WanLink
{
public:
    // delayMs each way, +/- jitterMs, lossPercent each way.
    WanLink(int delayMs, int jitterMs, int lossPercent);
    ~WanLink();
    WanLink(const WanLink&) = delete;
    WanLink& operator=(const WanLink&) = delete;

    bool up() const { return m_up; }
    QString problem() const { return m_problem; }

    // A line for the wirefilter's management socket: "delay 75+40", "loss 100", "loss 3".
    bool set(const QString& command);
    void setDelay(int delayMs, int jitterMs);
    void setLoss(int lossPercent);

    QString nearNamespace() const { return m_near; }
    QString farNamespace() const { return m_far; }
    static QString nearAddress() { return QStringLiteral("192.0.2.1"); }
    static QString farAddress() { return QStringLiteral("192.0.2.2"); }
    // An address on the far network whose packets nobody receives (a dead host).
    static QString deadAddress() { return QStringLiteral("192.0.2.3"); }

    // Runs body on a thread of its own inside the near namespace; with a hosts text, also
    // in a mount namespace of its own where /etc/hosts holds it. False when it could not.
    bool runNear(const std::function<void()>& body, const QByteArray& hosts = {}) const;

    // Runs a command to its end; false with the reason in problem.
    static bool run(const QString& program, const QStringList& arguments, QString* problem);

private:
    bool start();
    bool ip(const QStringList& arguments);

    QTemporaryDir m_dir;
    QString m_near;
    QString m_far;
    QString m_nearTap;
    QString m_farTap;
    bool m_up = false;
    QString m_problem;
};
