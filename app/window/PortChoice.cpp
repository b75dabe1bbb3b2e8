#include "PortChoice.h"

#include "AfterFirstFrame.h"
#include "ComComboBox.h"
#include "ComPort.h"
#include "ui_mainfrm.h"

PortChoice::PortChoice(ComPort& port, Ui::TMainForm& form, WindowDialogs* dialogs)
    : QObject(form.GroupBox2), m_port(port)
{
    // Built here, not in the form: its object name would clash with its class name there.
    // It reads before the gauge.
    m_selector = new ComComboBox(m_port, form.GroupBox2);
    m_selector->setObjectName(QStringLiteral("ComComboBox"));
    m_selector->setStatusTip(tr("Select COM-port where NUV is connected..."));
    m_selector->setAccessibleName(tr("COM port"));
    m_selector->setDialogs(dialogs);
    connect(m_selector, &ComComboBox::stationAdded, this, [this] {
        m_book.load();
        stationsChanged();
    });
    form.GroupBox2Layout->insertWidget(0, m_selector);
    QWidget::setTabOrder(form.Utc_Button, m_selector);
    QWidget::setTabOrder(m_selector, form.display_light_CheckBox);
}

void PortChoice::setDialogs(WindowDialogs* dialogs)
{
    m_selector->setDialogs(dialogs);
}

void PortChoice::fillAfterFirstFrame(QWidget& window, std::function<void(const QString&)> problem,
                                     std::function<void(const std::function<void()>&)> guarded)
{
    // A port named meanwhile (by the operator, or by whoever drives the window) is kept, not
    // replaced by a preselection.
    const QString startPort = m_port.port();
    AfterFirstFrame::schedule(window, [this, startPort, problem, guarded] {
        guarded([this, startPort, problem] {
            // The stations come first in the selector; a broken book is reported, the rest
            // of it used.
            m_book.load();
            m_selector->setStations(m_book.stations());
            m_selector->setMemory(&m_lastChoice);
            if (!m_book.problems().isEmpty())
                problem(tr("Some of the station book is not used (it stays in the file as "
                           "written):\n%1")
                            .arg(m_book.problems().join(u'\n')));
            // A settings file that is no file is left alone; said once, here.
            if (const QString settings = m_lastChoice.problem(); !settings.isEmpty())
                problem(tr("The window's settings file cannot be used, so no choice of port is "
                           "remembered:\n%1")
                            .arg(settings));
            if (m_port.port() == startPort)
                m_selector->fill();
            else
                m_selector->refresh();
        });
    });
}

void PortChoice::stationsChanged()
{
    m_selector->setStations(m_book.stations());
}

QString PortChoice::target() const
{
    const QString station = m_selector->currentStation();
    return station.isEmpty() ? m_port.port() : station;
}
