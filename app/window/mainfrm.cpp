#include "mainfrm.h"

#include "AccessibleFactory.h"
#include "AccessibleForm.h"
#include "AfterFirstFrame.h"
#include "ClockSetter.h"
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
#include "IntegerText.h"
#include "LabeledEdit.h"
#include "Logbook.h"
#include "OpenFailureAdvice.h"
#include "ParameterFieldTable.h"
#include "ParameterFile.h"
#include "PictureButton.h"
#include "PortName.h"
#include "Resource.h"
#include "ShownName.h"
#include "SpinEdit.h"
#include "TransferRecord.h"
#include "TransferStopped.h"
#include "ui_mainfrm.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTime>
#include <cstdlib>
#include <exception>
#include <limits>
#include <optional>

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
    auto* history = new QAction(tr("&History..."), this);
    history->setObjectName(QStringLiteral("Menu_History"));
    history->setStatusTip(tr("What the logbook holds of the chosen station: compare its sets, "
                             "load one into the form"));
    m_ui->Datei1->addAction(history);
    m_ui->Datei1->addSeparator();
    auto* exit = new QAction(tr("E&xit"), this);
    exit->setObjectName(QStringLiteral("Menu_Beenden"));
    m_ui->Datei1->addAction(exit);
    setLogbook(Logbook::defaultPath());
    setUpButtons();
    setUpShortcuts();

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
    setUpFieldFeedback();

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
    QWidget::setTabOrder(m_ui->Utc_Button, m_comComboBox);
    QWidget::setTabOrder(m_comComboBox, m_ui->display_light_CheckBox);
}

void TMain::setUpButtons()
{
    // Pictures to the right of the captions (PictureButton); QIcon derives the disabled state.
    const auto picture = [this](QAbstractButton* button, QStyle::StandardPixmap pixmap) {
        button->setIcon(style()->standardIcon(pixmap));
    };
    picture(m_ui->Date_Button, QStyle::SP_ArrowRight);
    picture(m_ui->Time_Button, QStyle::SP_ArrowRight);
    picture(m_ui->Utc_Button, QStyle::SP_ArrowRight);
    picture(m_ui->Default_Button, QStyle::SP_BrowserReload);
    picture(m_ui->Empfangen_Button, QStyle::SP_ArrowDown);
    picture(m_ui->Senden_Button, QStyle::SP_ArrowUp);
    picture(m_ui->Quit_Button, QStyle::SP_DialogCloseButton);

    connect(m_ui->Date_Button, &QPushButton::clicked, this, &TMain::Date_ButtonClick);
    connect(m_ui->Time_Button, &QPushButton::clicked, this, &TMain::Time_ButtonClick);
    connect(m_ui->Utc_Button, &QPushButton::clicked, this, &TMain::Utc_ButtonClick);
    connect(m_ui->Default_Button, &QPushButton::clicked, this, &TMain::Default_ButtonClick);
    connect(m_ui->Empfangen_Button, &QPushButton::clicked, this, &TMain::Empfangen_ButtonClick);
    connect(m_ui->Senden_Button, &QPushButton::clicked, this, &TMain::Senden_ButtonClick);
    connect(m_ui->Quit_Button, &QPushButton::clicked, this, &TMain::Quit_ButtonClick);
    connect(m_ui->Parametersatzladen, &QAction::triggered, this, &TMain::ParametersatzladenClick);
    connect(m_ui->Menu_Speichern, &QAction::triggered, this, &TMain::Menu_SpeichernClick);
    connect(findChild<QAction*>(QStringLiteral("Menu_Stations")), &QAction::triggered, this,
            &TMain::Menu_StationsClick);
    connect(findChild<QAction*>(QStringLiteral("Menu_History")), &QAction::triggered, this,
            &TMain::Menu_HistoryClick);
    connect(m_ui->HilfeMenu_Hilfe, &QAction::triggered, this, &TMain::HilfeMenu_HilfeClick);
    connect(m_ui->HilfeMenu_NUVHilfe, &QAction::triggered, this, &TMain::HilfeMenu_NUVHilfeClick);
    connect(m_ui->HILFEMENU_Ueber, &QAction::triggered, this, &TMain::HILFEMENU_UeberClick);
    connect(m_ui->Menu_Empfangen, &QAction::triggered, this, &TMain::Empfangen_ButtonClick);
    connect(m_ui->Menu_Senden, &QAction::triggered, this, &TMain::Senden_ButtonClick);
    connect(m_ui->Menu_UtcClock, &QAction::triggered, this, &TMain::Utc_ButtonClick);
    connect(findChild<QAction*>(QStringLiteral("Menu_Beenden")), &QAction::triggered, this,
            &TMain::Quit_ButtonClick);
}

void TMain::setUpShortcuts()
{
    // The desktop's own keys for files, quitting and help; one key each for the device.
    m_ui->Parametersatzladen->setShortcut(QKeySequence::Open);
    m_ui->Menu_Speichern->setShortcut(QKeySequence::Save);
    // Not every desktop names a key for quitting; Ctrl+Q is the one they all know.
    const QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
    findChild<QAction*>(QStringLiteral("Menu_Beenden"))
        ->setShortcuts(quit.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)}
                                      : quit);
    m_ui->Menu_Empfangen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // Ctrl+Enter sends, as in mail programs; the plain Enter stays the date's.
    m_ui->Menu_Senden->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    m_ui->Menu_UtcClock->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // F1 is shown beside the program's help but stays the window's own key (keyPressEvent),
    // which opens the help at the focused field's keyword, else at the program's contents.
    m_ui->HilfeMenu_Hilfe->setShortcut(QKeySequence::HelpContents);
    m_ui->HilfeMenu_Hilfe->setShortcutContext(Qt::WidgetShortcut);
}

void TMain::setUpFieldFeedback()
{
    // What the device cannot take is marked as soon as a field holds it.
    connect(m_formSource, &FormSource::fieldsChanged, this, &TMain::markFieldProblems);
    markFieldProblems();
    // A field that refuses a key says why, instead of dropping it without a sign.
    for (QWidget* field : m_fields->widgets()) {
        if (auto* edit = qobject_cast<LabeledEdit*>(field)) {
            connect(edit, &QLineEdit::inputRejected, this, [this, edit] {
                // Three or four: always more than one.
                keyRefused(tr("%1 takes at most %2 digits.")
                               .arg(fieldName(edit))
                               .arg(edit->typingLimit()));
            });
        } else if (auto* spin = qobject_cast<SpinEdit*>(field)) {
            connect(spin, &SpinEdit::typingRefused, this, [this, spin] {
                keyRefused(tr("%1 is changed with its arrows or the Up and Down keys, "
                              "not by typing.")
                               .arg(fieldName(spin)));
            });
        }
    }
}

void TMain::keyRefused(const QString& why)
{
    QApplication::beep();
    m_ui->StatusBar1->showMessage(why);
}

void TMain::setUpTransfer()
{
    m_transfer = std::make_unique<WindowTransfer>(WindowTransfer::Window{
        *this,
        m_parameterSet,
        *m_ui->StatusBar1,
        // Every action that would act is off until the transfer has ended; the help stays.
        {m_ui->Date_Button, m_ui->Time_Button, m_ui->Utc_Button, m_ui->Default_Button,
         m_ui->Empfangen_Button, m_ui->Senden_Button, m_ui->Quit_Button},
        {m_ui->Parametersatzladen, m_ui->Menu_Speichern,
         findChild<QAction*>(QStringLiteral("Menu_Stations")),
         findChild<QAction*>(QStringLiteral("Menu_History")),
         findChild<QAction*>(QStringLiteral("Menu_Beenden")), m_ui->Menu_Empfangen,
         m_ui->Menu_Senden, m_ui->Menu_UtcClock, m_ui->HILFEMENU_Ueber},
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
    setDefaults();
}

void TMain::setDialogs(WindowDialogs& dialogs)
{
    m_dialogs = &dialogs;
    m_comComboBox->setDialogs(m_dialogs);
}

void TMain::Default_ButtonClick()
{
    if (!settleEdits(tr("The form holds edits that were neither sent nor saved.\n\nSave them "
                        "before the default values replace them?")))
        return;
    setDefaults();
}

void TMain::setDefaults()
{
    ParameterFields defaults = fields();
    SetDefaultFields(defaults);
    setFields(defaults);
    FormToParameterSet();
    // The defaults are the operator's own set, as at the start.
    m_formSource->setNone();
}

bool TMain::settleEdits(const QString& question)
{
    if (!m_formSource->unsaved())
        return true;
    switch (m_dialogs->askAboutEdits(Resource::Title, question)) {
    case WindowDialogs::EditsChoice::Save:
        return saveParameterFile();
    case WindowDialogs::EditsChoice::Discard:
        return true;
    case WindowDialogs::EditsChoice::Cancel:
        break;
    }
    return false;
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
    if (!m_comComboBox->portChosen()) {
        showError(DeviceLock::noPortChosen());
        return {kind, TransferResult::End::StoppedBeforeSending, {}};
    }
    // Refused, and nothing to record, while another one runs.
    if (transferRunning())
        return {kind, TransferResult::End::StoppedBeforeSending, {}};
    const QString station = m_comComboBox->currentStation();
    const QString port = m_comPort.port();
    const TransferResult result = m_transfer->run(port, kind, operation);
    // The window's set holds what was read or sent; the time is the device's, not the moment
    // the operator closed the message box.
    LogEntry entry = TransferRecord::entry(LogFrontEnd::Window, result, station, port,
                                           m_parameterSet, done ? done() : QString());
    entry.timeMs = m_transfer->endedMs();
    m_logbook->record(entry);
    return result;
}

void TMain::Time_ButtonClick()
{
    const QTime time = m_ui->Uhrzeit_DateTimePicker->time();
    runTransfer(
        TransferResult::Operation::Clock,
        [time](DeviceTransfers& transfers) {
            transfers.setTime(time);
            return std::optional<TransferMessage>();
        },
        [time] { return tr("Time set to %1").arg(time.toString(QStringLiteral("HH:mm:ss"))); });
}

void TMain::Date_ButtonClick()
{
    const QDate date = m_ui->Datum_DateTimePicker->date();
    runTransfer(
        TransferResult::Operation::Clock,
        [date](DeviceTransfers& transfers) {
            transfers.setDate(date);
            return std::optional<TransferMessage>();
        },
        [date] { return tr("Date set to %1").arg(date.toString(QStringLiteral("yyyy-MM-dd"))); });
}

void TMain::Utc_ButtonClick()
{
    if (!m_comComboBox->portChosen()) {
        showError(DeviceLock::noPortChosen());
        return;
    }
    const QString to = target();
    // Every value the station records carries its clock's error: a PC clock the system does
    // not know to be right is taken only on the operator's word.
    if (const PcClockState clock = m_clockState(); !clock.right()) {
        const QString question =
            tr("%1\n\nThe clock of %2 would take that error, and so would the time stamp of "
               "every value %2 records. Enabling time synchronisation on this PC puts it "
               "right.\n\nSet the clock of %2 from this PC anyway?")
                .arg(clock.problem(), to);
        if (!m_dialogs->ask(Resource::CaptionNuv, question))
            return;
    }
    // Runs on the transfer's thread: the moment the frames carried comes back when it has
    // ended. A close or a stop signal waits for the pair, or, before its first byte, sends
    // nothing.
    std::optional<QDateTime> sent;
    const std::function<void(ClockSetter&)> seam = m_clockSeam;
    WindowTransfer* const transfer = m_transfer.get();
    const auto said = [&sent, to] {
        return tr("Clock of %1 set to %2 UTC")
            .arg(to, sent ? sent->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString());
    };
    const TransferResult result = runTransfer(
        TransferResult::Operation::Clock,
        [&sent, seam, transfer](DeviceTransfers& transfers) {
            ClockSetter setter(transfers.port(), transfers);
            setter.stopRequested = [transfer] { return transfer->stopBeforeSending(); };
            if (seam)
                seam(setter);
            sent = setter.sendInStep(Qt::UTC);
            if (!sent) // a stop before the pair's first byte: the station is as it was
                throw TransferStopped(TransferStopped::When::BeforeSending);
            return std::optional<TransferMessage>();
        },
        said);
    if (result.succeeded())
        m_ui->StatusBar1->showMessage(said());
}

void TMain::Empfangen_ButtonClick()
{
    const QString from = target();
    const QString device = deviceOf(m_comPort.port());
    if (!settleEdits(tr("The form holds edits that were neither sent nor saved.\n\nSave them "
                        "before the set read from %1 replaces them?")
                         .arg(from)))
        return;
    const TransferResult result =
        runTransfer(TransferResult::Operation::Read, [](DeviceTransfers& transfers) {
            return std::optional(transfers.readParameters());
        });
    if (result.succeeded())
        m_formSource->setRead(from, device);
}

QString TMain::deviceOf(const QString& port)
{
    if (PortName(port).isNetwork())
        return port;
    const QString path = OpenFailureAdvice::devicePath(port);
    QString device = path;
    if (char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr)) {
        device = QFile::decodeName(resolved);
        std::free(resolved);
    }
    return device;
}

QString TMain::fieldName(const QWidget* field)
{
    // What a screen reader calls it (its own name, else its label's), without the colon.
    QString name = field->accessibleName();
    if (name.isEmpty())
        if (QAccessibleInterface* iface =
                QAccessible::queryAccessibleInterface(const_cast<QWidget*>(field)))
            name = iface->text(QAccessible::Name);
    name = name.trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    return name;
}

QList<QPair<QWidget*, QString>> TMain::fieldProblems() const
{
    using Kind = ParameterFieldEntry::Kind;
    QList<QPair<QWidget*, QString>> problems;
    const ParameterFields values = fields();
    const QList<QWidget*> widgets = m_fields->widgets();
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        QWidget* widget = widgets.at(qsizetype(ParameterFieldTable::indexOf(field)));
        const ParameterFields::Value& value = values[field];
        // Named only when something is wrong: this runs at every change of a field.
        const auto name = [widget] { return fieldName(widget); };
        if (field.kind == Kind::Choice) {
            if (value.item < 0)
                problems.append({widget, tr("%1 has no item of its list chosen (typed text is "
                                            "none); the NUV would get 255, which it does not know")
                                             .arg(name())});
            continue;
        }
        if (field.kind != Kind::Number)
            continue;
        // What goes out is what the lenient conversion makes of the text, cut to the field's
        // bytes; it must be the number the field shows, within what the field may hold.
        ParameterSet bytes{};
        ParameterFieldTable::storeNumber(field, bytes, IntegerText::toInt(value.text));
        const qint64 sent = ParameterFieldTable::storedNumber(field, bytes);
        bool ok = false;
        const qint64 shown = value.text.trimmed().toLongLong(&ok);
        const qint64 low = field.minimum < field.maximum ? field.minimum
                           : field.width == 4            ? std::numeric_limits<qint32>::min()
                                                         : 0;
        const qint64 high = field.minimum < field.maximum ? field.maximum
                            : field.width == 4            ? std::numeric_limits<qint32>::max()
                            : field.width == 2            ? 0xFFFF
                                                          : 0xFF;
        if (!ok)
            problems.append({widget, tr("%1 holds \"%2\", which is no number; the NUV would get %3")
                                         .arg(name(), value.text)
                                         .arg(sent)});
        else if (shown < low || shown > high)
            problems.append({widget, tr("%1 holds %2, outside %3 to %4; the NUV would get %5")
                                         .arg(name())
                                         .arg(shown)
                                         .arg(low)
                                         .arg(high)
                                         .arg(sent)});
    }
    return problems;
}

void TMain::markFieldProblems()
{
    QHash<QWidget*, QString> marks;
    for (const auto& [widget, why] : fieldProblems())
        marks.insert(widget, why);
    m_formSource->setProblems(marks);
}

void TMain::Senden_ButtonClick()
{
    // What the device cannot take as the form shows it goes out only on purpose.
    if (const auto problems = fieldProblems(); !problems.isEmpty()) {
        QStringList lines;
        for (const auto& problem : problems)
            lines << problem.second;
        if (!m_dialogs->ask(Resource::CaptionNuv,
                            tr("The NUV cannot take the parameter set as the form shows it:"
                               "\n\n%1\n\nSend it anyway?")
                                .arg(lines.join(u'\n')))) {
            problems.first().first->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Another station's set, or a set read from another device, reaches this one only on
    // purpose.
    const QString to = target();
    const QString device = deviceOf(m_comPort.port());
    if (m_formSource->sendNeedsConfirmation(to, device)) {
        const FormSource::Origin from = m_formSource->readFrom();
        const auto named = [](const QString& name, const QString& path) {
            return name == path
                       ? ShownName::of(name)
                       : QStringLiteral("%1 (%2)").arg(ShownName::of(name), ShownName::of(path));
        };
        if (!m_dialogs->ask(Resource::CaptionNuv,
                            tr("The parameter set in the form was read from %1.\n\nSend it to "
                               "%2?")
                                .arg(named(from.name, from.device), named(to, device))))
            return;
    }
    const TransferResult result =
        runTransfer(TransferResult::Operation::Write, [](DeviceTransfers& transfers) {
            return std::optional(transfers.writeParameters());
        });
    if (result.succeeded())
        m_formSource->setSent(to);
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

void TMain::Menu_HistoryClick()
{
    if (!m_comComboBox->portChosen()) {
        showError(DeviceLock::noPortChosen());
        return;
    }
    const QString name = target();
    // The entries of a transfer that has just ended belong in the list; they take
    // milliseconds, and are long done by the time a menu is opened.
    m_logbook->waitUntilRecorded();
    const std::optional<LogEntry> entry = m_dialogs->history(name, m_logbook->logbook());
    if (!entry || !entry->set || transferRunning())
        return;
    m_parameterSet = *entry->set;
    ParameterSetToForm();
    m_formSource->setLogbookEntry(name, deviceOf(entry->port), entry->time());
}

void TMain::setLogbook(const QString& path)
{
    m_logbook.reset();
    m_logbook =
        std::make_unique<LogbookQueue>(Logbook(path), [this](const Logbook::Status& status) {
            // On the queue's thread: the status bar is the window's.
            const QString text = m_logbookSaid.text(status);
            if (!text.isEmpty())
                QMetaObject::invokeMethod(
                    this, [this, text] { m_ui->StatusBar1->showMessage(text); },
                    Qt::QueuedConnection);
        });
}

void TMain::recordFile(QLatin1String operation, const QString& path, bool succeeded,
                       const QString& message)
{
    LogEntry entry;
    entry.frontEnd = LogFrontEnd::Window;
    entry.operation = operation;
    entry.file = path;
    entry.outcome = succeeded ? LogOutcome::Ok : LogOutcome::FileError;
    entry.message = message;
    if (succeeded)
        entry.set = m_parameterSet;
    m_logbook->record(entry);
}

void TMain::Menu_SpeichernClick()
{
    saveParameterFile();
}

bool TMain::saveParameterFile()
{
    const QString path = m_dialogs->askFile(WindowDialogs::FileDialog::Save);
    if (path.isEmpty())
        return false;
    FormToParameterSet();
    const bool saved = ParameterFile::save(path, m_parameterSet) >= qint64(m_parameterSet.size());
    recordFile(LogOperation::FileSave, path, saved,
               saved ? QString() : Resource::SaveFailed.toString());
    if (!saved) {
        showMessage(Resource::CaptionError, Resource::SaveFailed, true);
        return false;
    }
    m_formSource->setSaved(path);
    return true;
}

void TMain::ParametersatzladenClick()
{
    // Asked before the file dialog, as the edits are what is at stake.
    if (!settleEdits(tr("The form holds edits that were neither sent nor saved.\n\nSave them "
                        "before a parameter file replaces them?")))
        return;
    const QString path = m_dialogs->askFile(WindowDialogs::FileDialog::Open);
    if (path.isEmpty())
        return;
    loadFile(path);
}

void TMain::loadParameterFile(const QString& path)
{
    // A load queued by a drop just before a transfer began must not change the set under it.
    if (transferRunning())
        return;
    if (!settleEdits(tr("The form holds edits that were neither sent nor saved.\n\nSave them "
                        "before %1 replaces them?")
                         .arg(ShownName::of(QFileInfo(path).fileName()))))
        return;
    loadFile(path);
}

void TMain::loadFile(const QString& path)
{
    const bool loaded = ParameterFile::load(path, m_parameterSet) >= qint64(m_parameterSet.size());
    recordFile(LogOperation::FileLoad, path, loaded,
               loaded ? QString() : Resource::LoadFailed.toString());
    if (!loaded)
        showMessage(Resource::CaptionError, Resource::LoadFailed, true);
    ParameterSetToForm();
    if (loaded)
        m_formSource->setLoaded(path);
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
    if (!settleEdits(tr("The form holds edits that were neither sent nor saved.\n\nSave them "
                        "before the program closes?"))) {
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
