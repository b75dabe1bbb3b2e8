#include "mainfrm.h"

#include "AccessibleFactory.h"
#include "AccessibleForm.h"
#include "ClockOperations.h"
#include "ClockPickers.h"
#include "ComComboBox.h"
#include "ConfigFile.h"
#include "DateFormat.h"
#include "DeviceDates.h"
#include "DeviceLock.h"
#include "DeviceTransfers.h"
#include "EComPort.h"
#include "FieldFeedback.h"
#include "FileDrops.h"
#include "FocusHint.h"
#include "FormBinding.h"
#include "FormFields.h"
#include "FormQuestions.h"
#include "FormSource.h"
#include "HelpFile.h"
#include "Logbook.h"
#include "PortChoice.h"
#include "Resource.h"
#include "StationClaim.h"
#include "WindowActions.h"
#include "WindowFiles.h"
#include "WindowLogbook.h"
#include "WindowNotices.h"
#include "ui_mainfrm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTime>
#include <exception>
#include <optional>

TMain::TMain(QWidget* parent) : QMainWindow(parent), m_ui(std::make_unique<Ui::TMainForm>())
{
    AccessibleFactory::install();
    m_ui->setupUi(this);
    m_portChoice = new PortChoice(m_comPort, *m_ui, m_dialogs);
    m_fields = std::make_unique<FormFields>(*this);

    m_ui->Datum_DateTimePicker->setDisplayFormat(DateFormat::shortWithFullYear(QLocale()));
    m_ui->Datum_DateTimePicker->setDateRange(DeviceDates::first(), DeviceDates::last());

    // NUV_LOGBOOK, else the settings' logbook=, else this user's file.
    m_logbook = new WindowLogbook(*m_ui->StatusBar1, LogbookLocation::chosen().text());
    m_notices = new WindowNotices(*this, *m_ui->Panel1Layout);
    m_logbook->setNotices(m_notices);
    setUpButtons();
    WindowActions::setShortcuts(*m_ui);

    // Hints go to the status bar only, and to assistive technology as descriptions.
    for (QWidget* child : findChildren<QWidget*>())
        child->setToolTip({});
    AccessibleForm::complete(*this);
    m_focusHint =
        std::make_unique<FocusHint>(*this, *m_ui->StatusBar1, [this] { return transferRunning(); });

    // The help in the language of the window's texts, else the English one.
    m_helpFile = HelpFile::locate(Resource::HelpFileOfLanguage.toString());
    if (m_helpFile.isEmpty())
        m_helpFile = HelpFile::locate(Resource::HelpFileName);
    m_systemDialogs.setHelp([this](const QString& keyword) { showHelp(keyword); });
    setUpTransfer();

    // The window takes the size its layouts ask for at the desktop's font, and keeps it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    FileDrops::accept(*this, [this](const QString& path) { loadParameterFile(path); });
    m_formSource = new FormSource(*this, m_fields->widgets(), Resource::Title);
    m_fieldFeedback = new FieldFeedback(*m_fields, *m_formSource, *m_ui->StatusBar1);
    m_questions = std::make_unique<FormQuestions>(m_dialogs, *m_formSource, *m_fieldFeedback);
    m_files = std::make_unique<WindowFiles>(
        WindowFiles::Window{m_dialogs, m_parameterSet, *m_formSource, *m_logbook,
                            [this](const QString& caption, const QString& text, bool errorIcon) {
                                showMessage(caption, text, errorIcon);
                            },
                            [this] { ParameterSetToForm(); }, [this] { FormToParameterSet(); }});

    FormCreate();
}

// Defined here rather than in the header because the unique_ptr members point to types the header
// only forward-declares, and deleting them needs the full definitions.
TMain::~TMain() = default;

void TMain::setUpButtons()
{
    WindowActions::setPictures(*m_ui, *this);
    connect(m_ui->Date_Button, &QPushButton::clicked, this, &TMain::Date_ButtonClick);
    connect(m_ui->Time_Button, &QPushButton::clicked, this, &TMain::Time_ButtonClick);
    connect(m_ui->Utc_Button, &QPushButton::clicked, this, &TMain::Utc_ButtonClick);
    connect(m_ui->Default_Button, &QPushButton::clicked, this, &TMain::Default_ButtonClick);
    connect(m_ui->Empfangen_Button, &QPushButton::clicked, this, &TMain::Empfangen_ButtonClick);
    connect(m_ui->Senden_Button, &QPushButton::clicked, this, &TMain::Senden_ButtonClick);
    connect(m_ui->Quit_Button, &QPushButton::clicked, this, &TMain::Quit_ButtonClick);
    connect(m_ui->Parametersatzladen, &QAction::triggered, this, &TMain::ParametersatzladenClick);
    connect(m_ui->Menu_Speichern, &QAction::triggered, this, &TMain::Menu_SpeichernClick);
    connect(m_ui->Menu_Stations, &QAction::triggered, this, &TMain::Menu_StationsClick);
    connect(m_ui->Menu_History, &QAction::triggered, this, &TMain::Menu_HistoryClick);
    connect(m_ui->Menu_Logbook, &QAction::triggered, this, &TMain::Menu_LogbookClick);
    connect(m_ui->HilfeMenu_Hilfe, &QAction::triggered, this, &TMain::HilfeMenu_HilfeClick);
    connect(m_ui->HilfeMenu_NUVHilfe, &QAction::triggered, this, &TMain::HilfeMenu_NUVHilfeClick);
    connect(m_ui->HILFEMENU_Ueber, &QAction::triggered, this, &TMain::HILFEMENU_UeberClick);
    connect(m_ui->Menu_Empfangen, &QAction::triggered, this, &TMain::Empfangen_ButtonClick);
    connect(m_ui->Menu_Senden, &QAction::triggered, this, &TMain::Senden_ButtonClick);
    connect(m_ui->Menu_UtcClock, &QAction::triggered, this, &TMain::Utc_ButtonClick);
    connect(m_ui->Menu_Beenden, &QAction::triggered, this, &TMain::Quit_ButtonClick);
}

void TMain::setUpTransfer()
{
    m_transfer = std::make_unique<WindowTransfer>(WindowTransfer::Window{
        *this,
        m_parameterSet,
        *m_ui->StatusBar1,
        WindowActions::buttonsOff(*m_ui),
        WindowActions::actionsOff(*m_ui),
        // Values from the transfer's thread, each handed over once: painted at once.
        [this](int value) { m_ui->COM_ProgressBar->setProgressNow(value); },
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
    // A font or style change can arrive while the constructor is still running, before m_fields
    // exists, hence the null check.
    if (m_fields && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        m_fields->fitToFont();
}

void TMain::FormCreate()
{
    // The window title is what the task bar shows. No application display name: Qt would
    // append it to every message box caption.
    setWindowTitle(Resource::Title);

    m_portChoice->fillAfterFirstFrame(
        *this,
        [this](const QString& problem) { showMessage(Resource::CaptionError, problem, true); },
        [this](const std::function<void()>& body) { runGuarded(body); });

    // The pickers show this PC's UTC clock (the hints ask for UTC) and follow it.
    m_clockPickers = new ClockPickers(*m_ui->Datum_DateTimePicker, *m_ui->Uhrzeit_DateTimePicker,
                                      *m_ui->Clock_Label, *m_ui->Now_Button);
}

void TMain::FormActivate()
{
    // The window becomes the active form once; later activations (after a modal box or
    // another application) must not overwrite what the user entered.
    if (m_activated)
        return;
    // Set before the defaults go in, so an activation that arrives meanwhile returns at the check
    // above. Both event and showEvent call this method, and whichever comes first does the work.
    m_activated = true;
    setDefaults();
}

// The port choice keeps its own pointer and has to be told separately. The caller keeps ownership,
// so the object must outlive its use by the window.
void TMain::setDialogs(WindowDialogs& dialogs)
{
    m_dialogs = &dialogs;
    m_portChoice->setDialogs(m_dialogs);
}

void TMain::Default_ButtonClick()
{
    // The question comes first because setDefaults overwrites the fields without asking. The first
    // activation calls setDefaults directly instead.
    if (!settleEdits(FormQuestions::Replacing::Defaults))
        return;
    setDefaults();
}

// Starts from the current values, so a field that SetDefaultFields left alone would keep its
// entry. The fields are then collected back into m_parameterSet so that both agree before the form
// source is reset.
void TMain::setDefaults()
{
    ParameterFields defaults = fields();
    SetDefaultFields(defaults);
    setFields(defaults);
    FormToParameterSet();
    // The defaults are the operator's own set, as at the start.
    m_formSource->setNone();
}

// The save is passed as a callback, so it runs only if m_questions calls for it, and its result
// goes back there to settle the answer.
bool TMain::settleEdits(FormQuestions::Replacing what, const QString& name)
{
    return m_questions->settleEdits(
        what, [this] { return m_files->save(); }, name);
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
                                  const WindowTransfer::DeviceOperation& operation,
                                  const std::function<QString()>& done)
{
    if (!m_portChoice->selector().portChosen()) {
        showError(DeviceLock::noPortChosen());
        return {kind, TransferResult::End::StoppedBeforeSending, {}};
    }
    // Refused, and nothing to record, while another one runs.
    if (transferRunning())
        return {kind, TransferResult::End::StoppedBeforeSending, {}};
    const QString station = m_portChoice->selector().currentStation();
    const QString port = m_comPort.port();
    if (kind == TransferResult::Operation::Read)
        m_notices->setDrift({}); // until the new read says
    // Recorded before the result's box: on the worker for a read's or a write's answer, which
    // then also finds whether the station holds its last written set; else on this thread,
    // handed to the logbook's queue.
    const auto record = [this, kind, station, port, done](const TransferResult& result,
                                                          const ParameterSet& set, qint64 endedMs,
                                                          bool onWorker) {
        const QString said = result.text().isEmpty() && done ? done() : QString();
        m_logbook->recordTransfer(result, station, port, set, said, endedMs, onWorker);
        if (!onWorker || kind != TransferResult::Operation::Read || !result.succeeded())
            return;
        const QString drift =
            WindowNotices::driftText(m_logbook->queue().logbook(), station, port, set);
        m_logbook->handDrift(drift);
    };
    // On the worker: another PC of the team on the station refuses it before anything is sent.
    const auto claimed = [operation, kind, station, port,
                          logbook = m_logbook->queue().logbook()](DeviceTransfers& transfers) {
        const StationClaim claim(logbook, station, port);
        if (const std::optional<TransferResult> refused = claim.refused(kind))
            throw EComPort(EComPort::OpenFailed, refused->text());
        return operation(transfers);
    };
    return m_transfer->run(port, kind, claimed, record);
}

void TMain::Time_ButtonClick()
{
    if (!m_clockPickers->timeFollows()) {
        const QTime time = m_ui->Uhrzeit_DateTimePicker->time();
        runTransfer(TransferResult::Operation::Clock, ClockOperations::time(time),
                    [time] { return ClockOperations::timeSaid(time); });
        return;
    }
    // The second the frame leaves, not the one the picker showed at the click.
    if (!clockAllowed(target()))
        return;
    std::optional<QTime> sent;
    runTransfer(TransferResult::Operation::Clock, ClockOperations::timeNow(sent, m_clockSeam),
                [&sent] { return sent ? ClockOperations::timeSaid(*sent) : QString(); });
}

void TMain::Date_ButtonClick()
{
    if (!m_clockPickers->dateFollows()) {
        const QDate date = m_ui->Datum_DateTimePicker->date();
        runTransfer(TransferResult::Operation::Clock, ClockOperations::date(date),
                    [date] { return ClockOperations::dateSaid(date); });
        return;
    }
    if (!clockAllowed(target()))
        return;
    std::optional<QDate> sent;
    runTransfer(TransferResult::Operation::Clock, ClockOperations::dateNow(sent, m_clockSeam),
                [&sent] { return sent ? ClockOperations::dateSaid(*sent) : QString(); });
}

bool TMain::clockAllowed(const QString& station)
{
    // Asked only when there is a port to send to: runTransfer says so otherwise.
    if (!m_portChoice->selector().portChosen() || transferRunning())
        return true;
    const QString question = ClockOperations::utcQuestion(m_clockState(), station);
    return question.isEmpty() || m_dialogs->ask(Resource::CaptionNuv, question);
}

void TMain::Utc_ButtonClick()
{
    if (!m_portChoice->selector().portChosen()) {
        showError(DeviceLock::noPortChosen());
        return;
    }
    const QString to = target();
    if (!clockAllowed(to))
        return;
    std::optional<QDateTime> sent;
    const auto said = [&sent, to] { return ClockOperations::utcSaid(to, sent); };
    const TransferResult result =
        runTransfer(TransferResult::Operation::Clock,
                    ClockOperations::utc(sent, *m_transfer, m_clockSeam), said);
    if (result.succeeded())
        m_ui->StatusBar1->showMessage(said());
}

void TMain::Empfangen_ButtonClick()
{
    // Name and device are taken before the question and the transfer, so the form source is later
    // told where the read was started, not what is selected by then.
    const QString from = target();
    const QString device = DeviceLock::deviceOf(m_comPort.port());
    if (!settleEdits(FormQuestions::Replacing::Read, from))
        return;
    const TransferResult result =
        runTransfer(TransferResult::Operation::Read, [](DeviceTransfers& transfers) {
            return std::optional(transfers.readParameters());
        });
    // After a failed read the form source keeps its former origin.
    if (result.succeeded())
        m_formSource->setRead(from, device);
}

void TMain::Senden_ButtonClick()
{
    const QString to = target();
    // The check covers the station and the device behind it, and a refusal ends the handler before
    // the port is touched.
    if (!m_questions->sendAllowed(to, DeviceLock::deviceOf(m_comPort.port())))
        return;
    const TransferResult result =
        runTransfer(TransferResult::Operation::Write, [](DeviceTransfers& transfers) {
            return std::optional(transfers.writeParameters());
        });
    if (result.succeeded())
        m_formSource->setSent(to);
}

void TMain::Menu_StationsClick()
{
    // The port choice is refreshed only when the dialog reports true; the refresh runs guarded so
    // that an exception ends in the error display.
    if (m_dialogs->editStations(m_portChoice->book()))
        runGuarded([this] { m_portChoice->stationsChanged(); });
}

void TMain::Menu_LogbookClick()
{
    ConfigFile settings;
    settings.load();
    const QString section = LogbookLocation::settingsSection();
    const QString key = LogbookLocation::settingsKey();
    const std::optional<QString> chosen = m_dialogs->chooseLogbook(settings.value(section, key));
    if (!chosen)
        return;
    ConfigFile written;
    if (!written.write(section, {{key, *chosen}}))
        showError(written.problem());
    // NUV_LOGBOOK, when set, still comes first.
    setLogbook(LogbookLocation::chosen().text());
}

void TMain::Menu_HistoryClick()
{
    if (!m_portChoice->selector().portChosen()) {
        showError(DeviceLock::noPortChosen());
        return;
    }
    const QString name = target();
    // The entries of a transfer that has just ended belong in the list; they take
    // milliseconds, and are long done by the time a menu is opened.
    m_logbook->queue().waitUntilRecorded();
    const std::optional<LogEntry> entry = m_dialogs->history(name, m_logbook->queue().logbook());
    // An entry may carry no parameter set, and then there is nothing to load. The transfer check
    // stands after the dialog because the set must not change under a running transfer.
    if (!entry || !entry->set || transferRunning())
        return;
    // The set goes in first, then the fields, and the form source last, so that it is told of the
    // new origin when the fields already show that entry.
    m_parameterSet = *entry->set;
    ParameterSetToForm();
    m_formSource->setLogbookEntry(name, DeviceLock::deviceOf(entry->port), entry->time());
}

void TMain::Menu_SpeichernClick()
{
    m_files->save();
}

void TMain::ParametersatzladenClick()
{
    // Asked before the file dialog, as the edits are what is at stake.
    if (!settleEdits(FormQuestions::Replacing::ChosenFile))
        return;
    const QString path = m_dialogs->askFile(WindowDialogs::FileDialog::Open);
    if (path.isEmpty())
        return;
    m_files->load(path);
}

// Dropped files and the start with a file argument both arrive here. The transfer check precedes
// the question, so nobody is asked about edits for a load that will be refused.
void TMain::loadParameterFile(const QString& path)
{
    // A load queued by a drop just before a transfer began must not change the set under it.
    if (transferRunning())
        return;
    if (!settleEdits(FormQuestions::Replacing::NamedFile, path))
        return;
    m_files->load(path);
}

void TMain::showAndLoad(const QString& path)
{
    // The first show runs the first activation (the defaults); the load comes after it, from
    // the event loop, so its message box stands over the shown window.
    show();
    // The lambda copies path, since the caller's string may be gone when the event loop runs it.
    // With this as the context object, Qt drops the call if the window is destroyed first.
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
    // The guard needs its name: it lives to the end of the function and so spans the whole of
    // setValues, while an unnamed temporary would end before the first field changed.
    const FormSource::Hold oneComparison(*m_formSource);
    m_fields->setValues(fields);
}

void TMain::ParameterSetToForm()
{
    // Begins with the present fields, which the conversion then updates from the set. The leading
    // :: selects the free function; without it the name would find this member.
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
    // The comparison is by character code: "Port 5" gains a full stop because '5' (0x35) lies
    // above '.' (0x2E), while "Stop!" stays as it is because '!' (0x21) lies below. The empty
    // check comes first because back() needs at least one character.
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
    // The body runs before this method returns, so it may capture locals by reference. A port
    // error supplies its own text, what() is converted from the local 8-bit encoding, and anything
    // else gets a fixed message.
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
    // Looked up at each call, as the file may have vanished since the start or been replaced
    // through setHelpFile; isFile also turns down a directory.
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
        // The base class handles the activation first, and its result is kept so that FormActivate
        // does not alter what is returned to Qt.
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
    if (!settleEdits(FormQuestions::Replacing::WindowClosing)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window, and must not move it. Subtracting the window's own centre gives its top left corner:
    // on a 1920 by 1080 area at the origin, a 600 by 400 window goes to (959 - 299, 539 - 199) =
    // (660, 340).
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
            // Enter acts as the date button, which ignores click() while disabled. The keypad's
            // Enter carries KeypadModifier, hence the second comparison; with Ctrl or Shift held
            // the key goes on to the base class.
            m_ui->Date_Button->click();
            return;
        }
        break;
    case Qt::Key_F1:
        // The section follows the widget that has the focus; an empty keyword makes showHelp open
        // the program contents.
        showHelp(HelpFile::keywordOf(QApplication::focusWidget()));
        return;
    default:
        break;
    }
    QMainWindow::keyPressEvent(event);
}
