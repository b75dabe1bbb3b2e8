#pragma once

#include <QString>
#include <sys/types.h>

// lockdev's second lock file: one named by the device's numbers, LCK.MMM.mmm (major and
// minor, three digits each), in the lock folder beside the one named after the device. It
// holds whatever name a program reached the device by, so programs that use lockdev check it
// before they open a port; this program checks it, and writes it while it holds a port.
class DeviceNumberLock
{
public:
    DeviceNumberLock() = default;
    ~DeviceNumberLock();
    DeviceNumberLock(DeviceNumberLock&& other) noexcept;
    DeviceNumberLock& operator=(DeviceNumberLock&& other) noexcept;
    DeviceNumberLock(const DeviceNumberLock&) = delete;
    DeviceNumberLock& operator=(const DeviceNumberLock&) = delete;

    // The lock file's name for a character device, "LCK.004.064" for 4,64; empty for
    // anything else (a pipe, a file, a missing path).
    static QString nameFor(const QString& device);

    // Writes the lock file at path with this process's id as lockdev does ("%10d\n"). A lock
    // file of an ended holder there is cleared first. False when a live program holds it.
    // One that cannot be written (no folder, no room) is not this program's to refuse: true,
    // and nothing held.
    bool take(const QString& path);

    // The lock file held; empty when none.
    QString path() const { return m_path; }

private:
    void release();

    QString m_path;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
};
