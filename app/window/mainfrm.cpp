#include "mainfrm.h"

#include "AccessibleFactory.h"
#include "AccessibleForm.h"
#include "AfterFirstFrame.h"
#include "ButtonPictures.h"
#include "ComComboBox.h"
#include "DateFormat.h"
#include "DeviceDates.h"
#include "DeviceLock.h"
#include "DeviceTransfers.h"
#include "FileDrops.h"
#include "FocusHint.h"
#include "FormBinding.h"
#include "FormFields.h"
#include "FormSource.h"
#include "HelpFile.h"
#include "ParameterFile.h"
#include "PictureButton.h"
#include "Resource.h"
#include "ui_mainfrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTime>
#include <exception>

TMain::TMain(QWidget* parent) : QMainWindow(parent), m_ui(std::make_unique<Ui::TMainForm>())
{
    AccessibleFactory::install();
    m_ui->setupUi(this);
    setUpPortSelector();
    m_fields = std::make_unique<FormFields>(*this);

    m_ui->Datum_DateTimePicker->setDisplayFormat(DateFormat::shortWithFullYear(QLocale()));
    m_ui->Datum_DateTimePicker->setDateRange(DeviceDates::first(), DeviceDates::last());

    auto* stations = new QAction(tr("S&tations..."), this);
    stations->setObjectName(QStringLiteral("Menu_Stations"));
    m_ui->Datei1->addAction(stations);
    setUpButtons();

    // Hints go to the status bar only, and to assistive technology as descriptions.
    for (QWidget* child : findChildren<QWidget*>())
        child->setToolTip({});
    AccessibleForm::complete(*this);
    m_focusHint =
        std::make_unique<FocusHint>(*this, *m_ui->StatusBar1, [this] { return transferRunning(); });

    m_helpFile = HelpFile::locate(Resource::HelpFileName);
    setUpTransfer();

    // The window takes the size its layouts ask for at the desktop's font, and keeps it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    FileDrops::accept(*this, [this](const QString& path) { loadParameterFile(path); });
    m_formSource = new FormSource(*this, m_fields->widgets(), Resource::Title);

    FormCreate();
}

TMain::~TMain() = default;

void TMain::setUpPortSelector()
{
    // The port selector is tied to the window's port, so it is built here, not in the form
    // (its object name would clash with its class name there). It reads before the gauge.
    m_comComboBox = new ComComboBox(m_comPort, m_ui->GroupBox2);
    m_comComboBox->setObjectName(QStringLiteral("ComComboBox"));
    m_comComboBox->setStatusTip(tr("Select COM-port where NUV is connected..."));
    m_comComboBox->setAccessibleName(tr("COM port"));
    m_comComboBox->setDialogs(m_dialogs);
    m_ui->GroupBox2Layout->insertWidget(0, m_comComboBox);
    QWidget::setTabOrder(m_ui->Time_Button, m_comComboBox);
    QWidget::setTabOrder(m_comComboBox, m_ui->display_light_CheckBox);
}

void TMain::setUpButtons()
{
    // Pictures to the right of the captions (PictureButton); QIcon derives the disabled state.
    const auto picture = [this](QAbstractButton* button, QStyle::StandardPixmap pixmap) {
        button->setIcon(ButtonPictures::standard(pixmap, *this));
    };
    picture(m_ui->Date_Button, QStyle::SP_ArrowRight);
    picture(m_ui->Time_Button, QStyle::SP_ArrowRight);
    picture(m_ui->Default_Button, QStyle::SP_BrowserReload);
    picture(m_ui->Empfangen_Button, QStyle::SP_ArrowDown);
    picture(m_ui->Senden_Button, QStyle::SP_ArrowUp);
    picture(m_ui->Quit_Button, QStyle::SP_DialogCloseButton);

    connect(m_ui->Date_Button, &QPushButton::clicked, this, &TMain::Date_ButtonClick);
    connect(m_ui->Time_Button, &QPushButton::clicked, this, &TMain::Time_ButtonClick);
    connect(m_ui->Default_Button, &QPushButton::clicked, this, &TMain::Default_ButtonClick);
    connect(m_ui->Empfangen_Button, &QPushButton::clicked, this, &TMain::Empfangen_ButtonClick);
    connect(m_ui->Senden_Button, &QPushButton::clicked, this, &TMain::Senden_ButtonClick);
    connect(m_ui->Quit_Button, &QPushButton::clicked, this, &TMain::Quit_ButtonClick);
    connect(m_ui->Parametersatzladen, &QAction::triggered, this, &TMain::ParametersatzladenClick);
    connect(m_ui->Menu_Speichern, &QAction::triggered, this, &TMain::Menu_SpeichernClick);
    connect(findChild<QAction*>(QStringLiteral("Menu_Stations")), &QAction::triggered, this,
            &TMain::Menu_StationsClick);
    connect(m_ui->HilfeMenu_Hilfe, &QAction::triggered, this, &TMain::HilfeMenu_HilfeClick);
    connect(m_ui->HilfeMenu_NUVHilfe, &QAction::triggered, this, &TMain::HilfeMenu_NUVHilfeClick);
    connect(m_ui->HILFEMENU_Ueber, &QAction::triggered, this, &TMain::HILFEMENU_UeberClick);
}

void TMain::setUpTransfer()
{
    m_transfer = std::make_unique<WindowTransfer>(WindowTransfer::Window{
        *this,
        m_parameterSet,
        *m_ui->StatusBar1,
        // Every action that would act is off until the transfer has ended; the help stays.
        {m_ui->Date_Button, m_ui->Time_Button, m_ui->Default_Button, m_ui->Empfangen_Button,
         m_ui->Senden_Button, m_ui->Quit_Button},
        {m_ui->Parametersatzladen, m_ui->Menu_Speichern,
         findChild<QAction*>(QStringLiteral("Menu_Stations")), m_ui->HILFEMENU_Ueber},
        [this](int value) { setGauge(value); },
        [this] { ParameterSetToForm(); },
        [this] { FormToParameterSet(); },
        [this](const QString& caption, const QString& text, bool errorIcon) {
            m_dialogs->message(caption, text, errorIcon);
        },
        [this](const QString& text) { showError(text); },
    });
    connect(m_transfer.get(), &WindowTransfer::closeDue, this, &TMain::Quit_ButtonClick);
}

void TMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (m_fields && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        m_fields->fitToFont();
}

void TMain::FormCreate()
{
    // The window title is what the task bar shows. No application display name: Qt would
    // append it to every message box caption.
    setWindowTitle(Resource::Title);

    // A port list failure must not stop the program: it is reported and the list stays empty.
    // Reading the ports takes a while, so it waits until the window is up. A port named
    // meanwhile (by the operator, or by whoever drives the window) is kept, not replaced by a
    // preselection.
    const QString startPort = m_comPort.port();
    AfterFirstFrame::schedule(*this, [this, startPort] {
        runGuarded([this, startPort] {
            // The stations come first in the selector; a broken book is reported, the rest
            // of it used.
            m_stationBook.load();
            m_comComboBox->setStations(m_stationBook.stations());
            m_comComboBox->setMemory(&m_lastChoice);
            if (!m_stationBook.problems().isEmpty())
                showMessage(Resource::CaptionError,
                            tr("Some of the station book is not used (it stays in the file as "
                               "written):\n%1")
                                .arg(m_stationBook.problems().join(u'\n')),
                            true);
            // A settings file that is no file is left alone; said once, here.
            if (const QString problem = m_lastChoice.problem(); !problem.isEmpty())
                showMessage(Resource::CaptionError,
                            tr("The window's settings file cannot be used, so no choice of "
                               "port is remembered:\n%1")
                                .arg(problem),
                            true);
            if (m_comPort.port() == startPort)
                m_comComboBox->fill();
            else
                m_comComboBox->refresh();
        });
    });

    const QDateTime now = QDateTime::currentDateTime();
    m_ui->Datum_DateTimePicker->setDate(now.date());
    m_ui->Uhrzeit_DateTimePicker->setTime(now.time());
}

void TMain::FormActivate()
{
    // The window becomes the active form once; later activations (after a modal box or
    // another application) must not overwrite what the user entered.
    if (m_activated)
        return;
    m_activated = true;
    Default_ButtonClick();
    m_formSource->setNone();
}

void TMain::setDialogs(WindowDialogs& dialogs)
{
    m_dialogs = &dialogs;
    m_comComboBox->setDialogs(m_dialogs);
}

void TMain::Default_ButtonClick()
{
    ParameterFields defaults = fields();
    SetDefaultFields(defaults);
    setFields(defaults);
    FormToParameterSet();
}

void TMain::Quit_ButtonClick()
{
    // During a transfer the close waits until it has ended (see closeEvent).
    if (!close())
        return;
    QCoreApplication::quit();
}

void TMain::HILFEMENU_UeberClick()
{
    m_dialogs->about();
}

void TMain::HilfeMenu_HilfeClick()
{
    showHelp(Resource::HelpProgramContents);
}

void TMain::HilfeMenu_NUVHilfeClick()
{
    showHelp(Resource::HelpDeviceContents);
}

TransferResult TMain::runTransfer(TransferResult::Operation kind,
                                  const WindowTransfer::DeviceOperation& operation)
{
    if (!m_comComboBox->portChosen()) {
        showError(DeviceLock::noPortChosen());
        return {kind, TransferResult::End::StoppedBeforeSending, {}};
    }
    return m_transfer->run(m_comPort.port(), kind, operation);
}

void TMain::Time_ButtonClick()
{
    const QTime time = m_ui->Uhrzeit_DateTimePicker->time();
    runTransfer(TransferResult::Operation::Clock, [time](DeviceTransfers& transfers) {
        transfers.setTime(time);
        return std::optional<TransferMessage>();
    });
}

void TMain::Date_ButtonClick()
{
    const QDate date = m_ui->Datum_DateTimePicker->date();
    runTransfer(TransferResult::Operation::Clock, [date](DeviceTransfers& transfers) {
        transfers.setDate(date);
        return std::optional<TransferMessage>();
    });
}

void TMain::Empfangen_ButtonClick()
{
    const QString from = target();
    const TransferResult result =
        runTransfer(TransferResult::Operation::Read, [](DeviceTransfers& transfers) {
            return std::optional(transfers.readParameters());
        });
    if (result.succeeded())
        m_formSource->setDevice(from, true);
}

void TMain::Senden_ButtonClick()
{
    // Another station's set reaches this one only on purpose.
    const QString to = target();
    if (m_formSource->sendNeedsConfirmation(to) &&
        !m_dialogs->ask(Resource::CaptionNuv,
                        tr("The parameter set in the form was read from %1.\n\nSend it to %2?")
                            .arg(m_formSource->name(), to)))
        return;
    const TransferResult result =
        runTransfer(TransferResult::Operation::Write, [](DeviceTransfers& transfers) {
            return std::optional(transfers.writeParameters());
        });
    if (result.succeeded())
        m_formSource->setDevice(to, false);
}

QString TMain::target() const
{
    const QString station = m_comComboBox->currentStation();
    return station.isEmpty() ? m_comPort.port() : station;
}

void TMain::Menu_StationsClick()
{
    if (m_dialogs->editStations(m_stationBook))
        runGuarded([this] { m_comComboBox->setStations(m_stationBook.stations()); });
}

void TMain::Menu_SpeichernClick()
{
    const QString path = m_dialogs->askFile(WindowDialogs::FileDialog::Save);
    if (path.isEmpty())
        return;
    FormToParameterSet();
    if (ParameterFile::save(path, m_parameterSet) < qint64(m_parameterSet.size()))
        showMessage(Resource::CaptionError, Resource::SaveFailed, true);
    else
        m_formSource->setFile(path);
}

void TMain::ParametersatzladenClick()
{
    const QString path = m_dialogs->askFile(WindowDialogs::FileDialog::Open);
    if (path.isEmpty())
        return;
    loadParameterFile(path);
}

void TMain::loadParameterFile(const QString& path)
{
    // A load queued by a drop just before a transfer began must not change the set under it.
    if (transferRunning())
        return;
    const bool loaded = ParameterFile::load(path, m_parameterSet) >= qint64(m_parameterSet.size());
    if (!loaded)
        showMessage(Resource::CaptionError, Resource::LoadFailed, true);
    ParameterSetToForm();
    if (loaded)
        m_formSource->setFile(path);
}

void TMain::showAndLoad(const QString& path)
{
    // The first show runs the first activation (the defaults); the load comes after it, from
    // the event loop, so its message box stands over the shown window.
    show();
    if (!path.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, path] { loadParameterFile(path); }, Qt::QueuedConnection);
}

ParameterFields TMain::fields() const
{
    return m_fields->values();
}

void TMain::setFields(const ParameterFields& fields)
{
    m_fields->setValues(fields);
}

void TMain::ParameterSetToForm()
{
    ParameterFields f = fields();
    ::ParameterSetToForm(m_parameterSet, f);
    setFields(f);
}

void TMain::FormToParameterSet()
{
    ::FormToParameterSet(fields(), m_parameterSet);
}

void TMain::setGauge(int value)
{
    m_ui->COM_ProgressBar->setProgress(value);
}

int TMain::gauge() const
{
    return m_ui->COM_ProgressBar->progress();
}

void TMain::showMessage(const QString& caption, const QString& text, bool errorIcon)
{
    // Through the transfer, which knows whether anybody is there to close the box.
    m_transfer->message(caption, text, errorIcon);
}

QString TMain::errorDisplayText(const QString& text)
{
    if (!text.isEmpty() && text.back() > u'.')
        return text + u'.';
    return text;
}

void TMain::showError(const QString& text)
{
    showMessage(Resource::Title, errorDisplayText(text), true);
}

void TMain::runGuarded(const std::function<void()>& body)
{
    try {
        body();
    } catch (const EComPort& error) {
        showError(error.text());
    } catch (const std::exception& error) {
        showError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showError(Resource::UnknownError);
    }
}

void TMain::showHelp(const QString& keyword)
{
    if (m_helpFile.isEmpty() || !QFileInfo(m_helpFile).isFile()) {
        showError(Resource::HelpFileMissing.arg(Resource::HelpFileName));
        return;
    }
    const QString section = keyword.isEmpty() ? Resource::HelpProgramContents : keyword;
    const QUrl url = HelpFile::urlFor(m_helpFile, section);
    if (!m_dialogs->openUrl(url))
        showError(Resource::HelpViewerFailed.arg(m_helpFile));
}

bool TMain::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        // The status bar sits in the panel, so the window hands it the hints itself. During
        // a transfer it keeps what it says about the transfer.
        if (transferRunning())
            return true;
        m_ui->StatusBar1->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    case QEvent::WindowActivate: {
        const bool handled = QMainWindow::event(event);
        FormActivate();
        return handled;
    }
    default:
        return QMainWindow::event(event);
    }
}

void TMain::closeEvent(QCloseEvent* event)
{
    // A close during a transfer waits until it has ended.
    if (m_transfer->postponeClose()) {
        event->ignore();
        return;
    }
    if (m_formSource->unsaved() &&
        !m_dialogs->ask(Resource::Title, tr("The form holds edits that were neither sent nor "
                                            "saved.\n\nDiscard them and close?"))) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous() && !m_activated) {
        // Centre of the desktop, as the window was designed.
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        // A window manager may refuse focus to a new window; the fields still need the
        // defaults the first activation would give them.
        FormActivate();
    }
}

void TMain::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // QMainWindow has no default button logic of its own.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            m_ui->Date_Button->click();
            return;
        }
        break;
    case Qt::Key_F1:
        showHelp(HelpFile::keywordOf(QApplication::focusWidget()));
        return;
    default:
        break;
    }
    QMainWindow::keyPressEvent(event);
}
