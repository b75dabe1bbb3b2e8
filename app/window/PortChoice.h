#pragma once

#include "LastChoice.h"
#include "StationBook.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class ComComboBox;
class ComPort;
class WindowDialogs;
namespace Ui {
class TMainForm;
}

// What the window's transfers talk to: the port selector, tied to the window's port, with
// the station book's stations first, the ports of this machine and the network ports named,
// and the choice remembered from the last run. The book and the port list are read after the
// window's first frame, as reading them takes a while.
class PortChoice : public QObject
{
    Q_OBJECT

public:
    PortChoice(ComPort& port, Ui::TMainForm& form, WindowDialogs* dialogs);

    ComComboBox& selector() const { return *m_selector; }
    StationBook& book() { return m_book; }
    void setDialogs(WindowDialogs* dialogs);

    // Reads the book, the remembered choice and the port list once the window has shown its
    // first frame. What of them cannot be used goes to problem; body runs guarded, so a
    // failure of the port list is reported and leaves the list empty.
    void fillAfterFirstFrame(QWidget& window, std::function<void(const QString&)> problem,
                             std::function<void(const std::function<void()>&)> guarded);
    // The book changed (the Stations dialog saved it).
    void stationsChanged();

    // The chosen station's name, else the port's.
    QString target() const;

private:
    ComPort& m_port;
    ComComboBox* m_selector;
    StationBook m_book;
    LastChoice m_lastChoice;
};
