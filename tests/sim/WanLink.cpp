#include "WanLink.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
std::atomic_int links{0};

pid_t pidFrom(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(file.readAll().trimmed().toInt());
}

void stop(const QString& pidFile)
{
    const pid_t pid = pidFrom(pidFile);
    if (pid > 0)
        ::kill(pid, SIGTERM);
}
} // namespace

WanLink::WanLink(int delayMs, int jitterMs, int lossPercent)
{
    const int n = links.fetch_add(1);
    const QString tag = QStringLiteral("%1x%2").arg(::getpid()).arg(n);
    m_near = QStringLiteral("nuvwan-%1-near").arg(tag);
    m_far = QStringLiteral("nuvwan-%1-far").arg(tag);
    // Interface names hold at most 15 characters.
    m_nearTap = QStringLiteral("nw%1n").arg(tag).right(15);
    m_farTap = QStringLiteral("nw%1f").arg(tag).right(15);
    if (::geteuid() != 0) {
        m_problem = QStringLiteral("needs root");
        return;
    }
    if (!start())
        return;
    setDelay(delayMs, jitterMs);
    setLoss(lossPercent);
    m_up = true;
}

WanLink::~WanLink()
{
    stop(m_dir.filePath(QStringLiteral("wirefilter.pid")));
    stop(m_dir.filePath(QStringLiteral("near.pid")));
    stop(m_dir.filePath(QStringLiteral("far.pid")));
    QString ignored;
    run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("delete"), m_near},
        &ignored);
    run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("delete"), m_far}, &ignored);
}

bool WanLink::run(const QString& program, const QStringList& arguments, QString* problem)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) {
        *problem = program + QStringLiteral(": ") + process.errorString();
        return false;
    }
    process.waitForFinished(10000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *problem = program + u' ' + arguments.join(u' ') + QStringLiteral(": ") +
                   QString::fromLocal8Bit(process.readAll()).trimmed();
        return false;
    }
    return true;
}

bool WanLink::ip(const QStringList& arguments)
{
    return run(QStringLiteral("ip"), arguments, &m_problem);
}

bool WanLink::start()
{
    const QString nearSwitch = m_dir.filePath(QStringLiteral("near"));
    const QString farSwitch = m_dir.filePath(QStringLiteral("far"));
    const auto inNs = [](const QString& ns, const QStringList& command) {
        return QStringList{QStringLiteral("netns"), QStringLiteral("exec"), ns} + command;
    };
    if (!ip({QStringLiteral("netns"), QStringLiteral("add"), m_near}) ||
        !ip({QStringLiteral("netns"), QStringLiteral("add"), m_far}))
        return false;
    for (const auto& [ns, tap, sock, pid] :
         {std::tuple{m_near, m_nearTap, nearSwitch, QStringLiteral("near.pid")},
          std::tuple{m_far, m_farTap, farSwitch, QStringLiteral("far.pid")}}) {
        if (!ip(inNs(ns,
                     {QStringLiteral("vde_switch"), QStringLiteral("-t"), tap, QStringLiteral("-s"),
                      sock, QStringLiteral("-d"), QStringLiteral("-p"), m_dir.filePath(pid)})))
            return false;
    }
    // The switches make their taps as they start.
    for (int i = 0; i < 100 && !(QFile::exists(nearSwitch + QStringLiteral("/ctl")) &&
                                 QFile::exists(farSwitch + QStringLiteral("/ctl")));
         ++i)
        QThread::msleep(20);
    for (const auto& [ns, tap, address] : {std::tuple{m_near, m_nearTap, nearAddress()},
                                           std::tuple{m_far, m_farTap, farAddress()}}) {
        if (!ip({QStringLiteral("-n"), ns, QStringLiteral("link"), QStringLiteral("set"),
                 QStringLiteral("lo"), QStringLiteral("up")}) ||
            !ip({QStringLiteral("-n"), ns, QStringLiteral("addr"), QStringLiteral("add"),
                 address + QStringLiteral("/24"), QStringLiteral("dev"), tap}) ||
            !ip({QStringLiteral("-n"), ns, QStringLiteral("link"), QStringLiteral("set"), tap,
                 QStringLiteral("up")}))
            return false;
    }
    // A dead host: its hardware address is known (no lookup that fails at once), but no
    // one has it, so what is sent there vanishes.
    if (!ip({QStringLiteral("-n"), m_near, QStringLiteral("neigh"), QStringLiteral("add"),
             deadAddress(), QStringLiteral("lladdr"), QStringLiteral("02:00:00:00:00:99"),
             QStringLiteral("dev"), m_nearTap, QStringLiteral("nud"), QStringLiteral("permanent")}))
        return false;
    if (!run(QStringLiteral("wirefilter"),
             {QStringLiteral("-v"), nearSwitch + u':' + farSwitch, QStringLiteral("-M"),
              m_dir.filePath(QStringLiteral("wirefilter.mgmt")), QStringLiteral("--daemon"),
              QStringLiteral("--pidfile"), m_dir.filePath(QStringLiteral("wirefilter.pid"))},
             &m_problem))
        return false;
    for (int i = 0; i < 100 && !QFile::exists(m_dir.filePath(QStringLiteral("wirefilter.mgmt")));
         ++i)
        QThread::msleep(20);
    return true;
}

bool WanLink::set(const QString& command)
{
    QProcess socat;
    socat.start(QStringLiteral("socat"),
                {QStringLiteral("-"), QStringLiteral("UNIX-CONNECT:") +
                                          m_dir.filePath(QStringLiteral("wirefilter.mgmt"))});
    if (!socat.waitForStarted(5000))
        return false;
    socat.write(command.toUtf8() + '\n');
    socat.closeWriteChannel();
    socat.waitForFinished(5000);
    return socat.readAll().contains("Success");
}

void WanLink::setDelay(int delayMs, int jitterMs)
{
    set(jitterMs > 0 ? QStringLiteral("delay %1+%2").arg(delayMs).arg(jitterMs)
                     : QStringLiteral("delay %1").arg(delayMs));
}

void WanLink::setLoss(int lossPercent)
{
    set(QStringLiteral("loss %1").arg(lossPercent));
}

bool WanLink::runNear(const std::function<void()>& body, const QByteArray& hosts) const
{
    bool entered = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        const QByteArray path = QFile::encodeName(QStringLiteral("/var/run/netns/") + m_near);
        const int ns = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (ns < 0)
            return;
        const bool joined = ::setns(ns, CLONE_NEWNET) == 0;
        ::close(ns);
        if (!joined)
            return;
        QTemporaryDir dir;
        if (!hosts.isEmpty()) {
            const QString file = dir.filePath(QStringLiteral("hosts"));
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(hosts) < 0)
                return;
            out.close();
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(QFile::encodeName(file).constData(), "/etc/hosts", nullptr, MS_BIND,
                        nullptr) != 0)
                return;
        }
        entered = true;
        body();
    }));
    worker->start();
    worker->wait();
    return entered;
}
