#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class NetworkPortForm;
}

// Asks for a port on a serial device server: host, port number, and raw TCP or RFC 2217.
// OK is enabled only while the host is a name, an IPv4 or an IPv6 address; the reason shows
// below the fields otherwise.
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

private:
    void validate();

    std::unique_ptr<Ui::NetworkPortForm> m_ui;
};
