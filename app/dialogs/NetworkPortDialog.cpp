/*
 * Turns the host, port number and kind fields into a network port name and back, with one host
 * check behind both the OK button and the returned name.
 */
#include "NetworkPortDialog.h"

#include "PortName.h"
#include "ui_NetworkPortDialog.h"

#include <QPushButton>

NetworkPortDialog::NetworkPortDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::NetworkPortForm>())
{
    m_ui->setupUi(this);
    connect(m_ui->ButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_ui->Host_Edit, &QLineEdit::textChanged, this, &NetworkPortDialog::validate);
    // The form opens without a textChanged signal, so the first state of OK is set here.
    validate();
}

NetworkPortDialog::~NetworkPortDialog() = default;

QString NetworkPortDialog::portName() const
{
    // validHost gives an empty string for a host it does not take, and the empty name returned
    // then means "no port".
    const QString host = PortName::validHost(m_ui->Host_Edit->text().trimmed());
    if (host.isEmpty())
        return {};
    const auto kind =
        m_ui->Raw_RadioButton->isChecked() ? PortName::Kind::RawTcp : PortName::Kind::Rfc2217;
    return PortName::network(kind, host, quint16(m_ui->Port_SpinBox->value()));
}

void NetworkPortDialog::setPortName(const QString& name)
{
    const PortName port(name);
    if (!port.isNetwork())
        return;
    // A changed host text runs validate() through textChanged, so OK follows without a call here.
    m_ui->Host_Edit->setText(port.host());
    m_ui->Port_SpinBox->setValue(port.tcpPort());
    (port.kind() == PortName::Kind::RawTcp ? m_ui->Raw_RadioButton : m_ui->Rfc2217_RadioButton)
        ->setChecked(true);
}

void NetworkPortDialog::validate()
{
    const QString host = m_ui->Host_Edit->text().trimmed();
    // An empty host disables OK too, but shows no message, as nothing wrong has been typed yet.
    const bool valid = !PortName::validHost(host).isEmpty();
    m_ui->ButtonBox->button(QDialogButtonBox::Ok)->setEnabled(valid);
    m_ui->Problem_Label->setText(
        valid || host.isEmpty()
            ? QString()
            : tr("\"%1\" is not a host name, an IPv4 address or an IPv6 address.").arg(host));
}
