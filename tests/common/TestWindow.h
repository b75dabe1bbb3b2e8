#pragma once

#include "ComComboBox.h"
#include "Pacer.h"
#include "RecordingDialogs.h"
#include "mainfrm.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Pauses that take no time, for transfers whose pacing a test does not look at.
class NoPauses : public Pacer
{
public:
    void pause(int) override {}
};

// The window as the window tests drive it: its dialogs recorded, its port selector offering
// one made-up port and its transfers going to a port of the test's (by default one that
// does not exist, so no button ever reaches a real device), and its logbook a new one in a
// folder of its own.
class TestWindow
{
public:
    RecordingDialogs dialogs;

    // A made-up port no device is behind.
    static QString noPort() { return QDir::tempPath() + QStringLiteral("/no-nuv-port-here"); }

    // Makes the window, shown and exposed unless asked not to; pacer: none means real pauses.
    void open(const QString& port = noPort(), Pacer* pacer = nullptr, bool show = true)
    {
        m_window = std::make_unique<TMain>();
        m_data = std::make_unique<QTemporaryDir>();
        m_window->setLogbook(logbookPath());
        m_window->comComboBox()->fill({QStringLiteral("NUVSIM1")});
        m_window->comPort().setPort(port);
        if (pacer)
            m_window->setPacer(*pacer);
        // These machines' clocks are not synchronised; a test that cares sets its own state.
        m_window->setClockState([] { return PcClockState(); });
        dialogs = RecordingDialogs();
        m_window->setDialogs(dialogs);
        if (show) {
            m_window->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        }
    }
    void close() { m_window.reset(); }

    // The window's logbook (in a folder removed with the next open).
    QString logbookPath() const { return m_data->filePath(QStringLiteral("logbook.sqlite")); }

    TMain* operator->() const { return m_window.get(); }
    TMain& operator*() const { return *m_window; }
    TMain* get() const { return m_window.get(); }
    explicit operator bool() const { return m_window != nullptr; }

private:
    std::unique_ptr<TMain> m_window;
    std::unique_ptr<QTemporaryDir> m_data;
};
