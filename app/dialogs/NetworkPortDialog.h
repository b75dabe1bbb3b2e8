#pragma once

#include "PortName.h"

#include <QDialog>
#include <memory>

class QRadioButton;

namespace Ui {
class NetworkPortForm;
}

// Asks for a port on a serial device server: host, port number, and raw TCP or RFC 2217.
// OK is enabled only while the host is a name, an IPv4 or an IPv6 address; the reason shows
// below the fields otherwise. "Add to the station book" also makes the port a station of
// the book under the name given (checked as it is typed, by the book's rule; written on OK
// through the book's own writer, so the rest of the file stays as it is).
class NetworkPortDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NetworkPortDialog(QWidget* parent = nullptr);
    ~NetworkPortDialog() override;

    // socket://HOST:PORT or rfc2217://HOST:PORT; empty while the fields are not valid.
    QString portName() const;
    // Fills the fields from a network port name; other names leave them as they are.
    void setPortName(const QString& name);

    // Offers "Add to the station book" (on unless switched off: where the port goes into the
    // book anyway, as in the Stations dialog).
    void offerStationBook(bool on);
    // The station OK added to the book; empty when none.
    QString addedStation() const { return m_added; }

    void accept() override;

private:
    void validate();
    // The protocol's button for a network port of this kind; null for other kinds.
    QRadioButton* buttonFor(PortName::Kind kind) const;
    // Why the name cannot join the book as it is now; empty when it can.
    QString stationProblem() const;

    std::unique_ptr<Ui::NetworkPortForm> m_ui;
    QString m_added;
};
