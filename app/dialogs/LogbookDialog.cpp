#include "LogbookDialog.h"

#include "Logbook.h"
#include "LogbookLocation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

LogbookDialog::LogbookDialog(const QString& where, QWidget* parent)
    : QDialog(parent), m_where(new QLineEdit(where, this)),
      m_test(new QPushButton(tr("&Test the connection"), this)), m_result(new QLabel(this)),
      m_alive(std::make_shared<bool>(true))
{
    setWindowTitle(tr("Logbook"));
    setObjectName(QStringLiteral("LogbookDialog"));
    m_where->setObjectName(QStringLiteral("where"));
    m_where->setPlaceholderText(Logbook::defaultPath());
    m_where->setToolTip(tr("A file, or the team's PostgreSQL server as "
                           "postgresql://USER@HOST:PORT/DATABASE?sslmode=require. Empty: this "
                           "user's own logbook. The password goes into ~/.pgpass, never here."));
    m_test->setObjectName(QStringLiteral("test"));
    m_result->setObjectName(QStringLiteral("result"));
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* form = new QFormLayout;
    auto* label = new QLabel(tr("&Where:"), this);
    label->setBuddy(m_where);
    form->addRow(label, m_where);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(m_test, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_result);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &LogbookDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LogbookDialog::reject);
    connect(m_test, &QPushButton::clicked, this, &LogbookDialog::test);
    resize(560, sizeHint().height());
}

LogbookDialog::~LogbookDialog()
{
    // A test still running tells nobody.
    *m_alive = false;
}

QString LogbookDialog::where() const
{
    return m_where->text().trimmed();
}

QString LogbookDialog::testResult() const
{
    return m_result->text();
}

void LogbookDialog::accept()
{
    const LogbookLocation location(where());
    if (!location.problem().isEmpty()) {
        showResult(location.problem());
        return;
    }
    QDialog::accept();
}

void LogbookDialog::showResult(const QString& text)
{
    m_result->setText(text);
    m_test->setEnabled(true);
    emit tested();
}

void LogbookDialog::test()
{
    const LogbookLocation location(where());
    if (!location.problem().isEmpty()) {
        showResult(location.problem());
        return;
    }
    m_test->setEnabled(false);
    m_result->setText(tr("Testing %1...").arg(location.shown()));
    // Off the window's thread: a server out of reach takes its time-out to say so.
    QPointer<LogbookDialog> dialog(this);
    const std::shared_ptr<bool> alive = m_alive;
    std::thread([location, dialog, alive] {
        Logbook::Status status;
        const QStringList stations = Logbook(location).stations(&status);
        const QString text =
            status.failed() ? status.message
                            : tr("The logbook %1 can be used. Stations with entries in it: %2.")
                                  .arg(location.shown())
                                  .arg(stations.size());
        QMetaObject::invokeMethod(
            qApp,
            [dialog, alive, text] {
                if (*alive && dialog)
                    dialog->showResult(text);
            },
            Qt::QueuedConnection);
    }).detach();
}
