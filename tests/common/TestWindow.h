#pragma once

#include "ComComboBox.h"
#include "NoPauses.h"
#include "Pacer.h"
#include "RecordingDialogs.h"
#include "SerialPortList.h"
#include "mainfrm.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The window as the window tests drive it: its dialogs recorded, its port selector offering
// one made-up port and its transfers going to a port of the test's (by default one that
// does not exist, so no button ever reaches a real device), its logbook a new one in a
// folder of its own, and the PC's clock in a state of the test's. A test that needs the
// window's own choice of port, or ports of its own in the selector, says so in Setup.
class TestWindow
{
public:
    RecordingDialogs dialogs;

    // A made-up port no device is behind.
    static QString noPort() { return QDir::tempPath() + QStringLiteral("/no-nuv-port-here"); }

    struct Setup
    {
        // Where transfers go; empty leaves it to the window (its start port, the book, the
        // choice remembered from the last run).
        QString port = noPort();
        // What the port selector lists; none: one made-up port, "NUVSIM1". Not owned.
        const SerialPortList* ports = nullptr;
        Pacer* pacer = nullptr; // none: real pauses
        bool show = true;       // shown and exposed
        QString logbook = {};   // empty: a new one (logbookPath())
    };

    // Makes the window, shown and exposed unless asked not to; pacer: none means real pauses.
    void open(const QString& port = noPort(), Pacer* pacer = nullptr, bool show = true)
    {
        open(Setup{.port = port, .pacer = pacer, .show = show});
    }
    void open(const Setup& setup)
    {
        m_window = std::make_unique<TMain>();
        m_data = std::make_unique<QTemporaryDir>();
        m_window->setLogbook(setup.logbook.isEmpty() ? logbookPath() : setup.logbook);
        if (setup.ports)
            m_window->comComboBox()->setPortList(*setup.ports);
        else
            m_window->comComboBox()->fill({QStringLiteral("NUVSIM1")});
        if (!setup.port.isEmpty())
            m_window->comPort().setPort(setup.port);
        if (setup.pacer)
            m_window->setPacer(*setup.pacer);
        // These machines' clocks are not synchronised; a test that cares sets its own state.
        m_window->setClockState([] { return PcClockState(); });
        dialogs = RecordingDialogs();
        m_window->setDialogs(dialogs);
        if (setup.show) {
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
