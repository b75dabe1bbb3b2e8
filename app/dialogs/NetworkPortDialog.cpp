#include "NetworkPortDialog.h"

#include "ShownText.h"
#include "StationBook.h"
#include "ui_NetworkPortDialog.h"

#include <QPushButton>

NetworkPortDialog::NetworkPortDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::NetworkPortForm>())
{
    m_ui->setupUi(this);
    connect(m_ui->ButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_ui->Host_Edit, &QLineEdit::textChanged, this, &NetworkPortDialog::validate);
    connect(m_ui->AddToBook_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        m_ui->StationName_Edit->setEnabled(on);
        if (on)
            m_ui->StationName_Edit->setFocus();
        validate();
    });
    connect(m_ui->StationName_Edit, &QLineEdit::textChanged, this, &NetworkPortDialog::validate);
    validate();
}

NetworkPortDialog::~NetworkPortDialog() = default;

QString NetworkPortDialog::portName() const
{
    const QString host = PortName::validHost(m_ui->Host_Edit->text().trimmed());
    if (host.isEmpty())
        return {};
    for (const PortName::Kind kind : PortName::kinds()) {
        const QRadioButton* button = buttonFor(kind);
        if (button && button->isChecked())
            return PortName::network(kind, host, quint16(m_ui->Port_SpinBox->value()));
    }
    return {};
}

void NetworkPortDialog::setPortName(const QString& name)
{
    const PortName port(name);
    QRadioButton* button = buttonFor(port.kind());
    if (!button)
        return;
    m_ui->Host_Edit->setText(port.host());
    m_ui->Port_SpinBox->setValue(port.tcpPort());
    button->setChecked(true);
}

QRadioButton* NetworkPortDialog::buttonFor(PortName::Kind kind) const
{
    switch (kind) {
    case PortName::Kind::RawTcp:
        return m_ui->Raw_RadioButton;
    case PortName::Kind::Rfc2217:
        return m_ui->Rfc2217_RadioButton;
    case PortName::Kind::Local:
    case PortName::Kind::Invalid:
        break;
    }
    return nullptr;
}

void NetworkPortDialog::offerStationBook(bool on)
{
    m_ui->AddToBook_CheckBox->setVisible(on);
    m_ui->StationName_Edit->setVisible(on);
    if (!on)
        m_ui->AddToBook_CheckBox->setChecked(false);
}

QString NetworkPortDialog::stationProblem() const
{
    if (!m_ui->AddToBook_CheckBox->isChecked())
        return {};
    StationBook book;
    book.load();
    if (!book.readable())
        return book.problems().value(0);
    QList<Station> taken = book.stations();
    for (const QString& name : book.unusedNames())
        taken.append({name, {}, {}});
    return StationBook::check({m_ui->StationName_Edit->text(), portName(), {}}, taken);
}

void NetworkPortDialog::validate()
{
    const QString host = m_ui->Host_Edit->text().trimmed();
    const bool valid = !PortName::validHost(host).isEmpty();
    // The name only once there is a host: its own problem comes first.
    const QString station =
        valid && !m_ui->StationName_Edit->text().trimmed().isEmpty() ? stationProblem() : QString();
    const bool named = !m_ui->AddToBook_CheckBox->isChecked() ||
                       !m_ui->StationName_Edit->text().trimmed().isEmpty();
    m_ui->ButtonBox->button(QDialogButtonBox::Ok)->setEnabled(valid && named && station.isEmpty());
    m_ui->Problem_Label->setText(
        !valid && !host.isEmpty()
            ? tr("\"%1\" is not a host name, an IPv4 address or an IPv6 address.").arg(host)
            : ShownText::sentence(station));
}

void NetworkPortDialog::accept()
{
    m_added.clear();
    if (m_ui->AddToBook_CheckBox->isChecked()) {
        StationBook book;
        book.load();
        QList<StationBook::Row> rows;
        for (const Station& station : book.stations())
            rows.append({station.name, station});
        const Station station{
            m_ui->StationName_Edit->text().trimmed().normalized(QString::NormalizationForm_C),
            portName(),
            {}};
        if (const QString problem = stationProblem(); !problem.isEmpty()) {
            m_ui->Problem_Label->setText(ShownText::sentence(problem));
            return;
        }
        rows.append({{}, station});
        book.setRows(rows);
        if (!book.save()) {
            m_ui->Problem_Label->setText(
                book.changedMeanwhile()
                    ? tr("The station book was changed meanwhile; press OK again to add the "
                         "station to it as it is now.")
                    : tr("The station could not be added to the book: %1").arg(book.saveProblem()));
            return;
        }
        m_added = station.name;
    }
    QDialog::accept();
}
