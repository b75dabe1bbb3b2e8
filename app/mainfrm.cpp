#include "mainfrm.h"

#include "About.h"
#include "AccessibleFactory.h"
#include "AccessibleForm.h"
#include "ActionsOff.h"
#include "AfterFirstFrame.h"
#include "ComComboBox.h"
#include "DateFormat.h"
#include "DeviceDates.h"
#include "DeviceLock.h"
#include "FormBinding.h"
#include "FormSource.h"
#include "ForwardingOperationUi.h"
#include "HelpFile.h"
#include "NuvLink.h"
#include "ParameterFile.h"
#include "PictureButton.h"
#include "PostponedStop.h"
#include "Resource.h"
#include "TransferRunner.h"
#include "WindowOperationUi.h"
#include "ui_mainfrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>
#include <QSessionManager>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTime>
#include <cstdio>
#include <exception>
#include <utility>

namespace {

QString helpKeywordOf(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const QVariant keyword = widget->property("helpKeyword");
        if (keyword.isValid())
            return keyword.toString();
    }
    return {};
}

} // namespace

TMain::TMain(QWidget* parent) : QMainWindow(parent), m_ui(std::make_unique<Ui::TMainForm>())
{
    AccessibleFactory::install();
    m_ui->setupUi(this);

    // The port selector is tied to the window's link, so it is built here, not in the form
    // (its object name would clash with its class name there). It reads before the gauge.
    m_comComboBox = new ComComboBox(m_comPort, m_ui->GroupBox2);
    m_comComboBox->setObjectName(QStringLiteral("ComComboBox"));
    m_comComboBox->setStatusTip(tr("Select COM-port where NUV is connected..."));
    m_comComboBox->setAccessibleName(tr("COM port"));
    m_ui->GroupBox2Layout->insertWidget(0, m_comComboBox);
    QWidget::setTabOrder(m_ui->Time_Button, m_comComboBox);
    QWidget::setTabOrder(m_comComboBox, m_ui->display_light_CheckBox);

    // Each K limit's caption takes its place in the layout, just left of its edit.
    QHBoxLayout* const kRows[KLimitCount] = {
        m_ui->K0_Layout, m_ui->K1_Layout, m_ui->K2_Layout, m_ui->K3_Layout, m_ui->K4_Layout,
        m_ui->K5_Layout, m_ui->K6_Layout, m_ui->K7_Layout, m_ui->K8_Layout,
    };
    for (std::size_t k = 0; k < KLimitCount; ++k)
        kRows[k]->insertWidget(0, kEdit(k)->label());
    fitFieldsToFont();

    // Typing into the output format selector leaves no item selected (Qt would keep the
    // last one until the text is committed).
    QComboBox* mode = m_ui->rs232_mode_ComboBox;
    mode->addItems(ParameterFields::rs232ModeItems());
    mode->setCompleter(nullptr);
    connect(mode->lineEdit(), &QLineEdit::textEdited, this, [mode](const QString& text) {
        if (mode->currentIndex() < 0)
            return;
        const int cursor = mode->lineEdit()->cursorPosition();
        const QSignalBlocker blocker(mode->lineEdit());
        mode->setCurrentIndex(-1);
        mode->lineEdit()->setText(text);
        mode->lineEdit()->setCursorPosition(cursor);
    });

    m_ui->Datum_DateTimePicker->setDisplayFormat(DateFormat::shortWithFullYear(QLocale()));
    m_ui->Datum_DateTimePicker->setDateRange(DeviceDates::first(), DeviceDates::last());

    // Pictures to the right of the captions (PictureButton); QIcon derives the disabled state.
    m_ui->Date_Button->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_ui->Time_Button->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_ui->Default_Button->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_ui->Empfangen_Button->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_ui->Senden_Button->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_ui->Quit_Button->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    // Hints go to the status bar only, and to assistive technology as descriptions.
    for (QWidget* child : findChildren<QWidget*>())
        child->setToolTip({});
    AccessibleForm::complete(*this);
    // A keyboard user sees the hint of the control that has the focus.
    m_focusHint = connect(qApp, &QApplication::focusChanged, this,
                          [this](QWidget*, QWidget* now) { showFocusHint(now); });

    connect(m_ui->Date_Button, &QPushButton::clicked, this, &TMain::Date_ButtonClick);
    connect(m_ui->Time_Button, &QPushButton::clicked, this, &TMain::Time_ButtonClick);
    connect(m_ui->Default_Button, &QPushButton::clicked, this, &TMain::Default_ButtonClick);
    connect(m_ui->Empfangen_Button, &QPushButton::clicked, this, &TMain::Empfangen_ButtonClick);
    connect(m_ui->Senden_Button, &QPushButton::clicked, this, &TMain::Senden_ButtonClick);
    connect(m_ui->Quit_Button, &QPushButton::clicked, this, &TMain::Quit_ButtonClick);
    connect(m_ui->Parametersatzladen, &QAction::triggered, this, &TMain::ParametersatzladenClick);
    connect(m_ui->Menu_Speichern, &QAction::triggered, this, &TMain::Menu_SpeichernClick);
    connect(m_ui->HilfeMenu_Hilfe, &QAction::triggered, this, &TMain::HilfeMenu_HilfeClick);
    connect(m_ui->HilfeMenu_NUVHilfe, &QAction::triggered, this, &TMain::HilfeMenu_NUVHilfeClick);
    connect(m_ui->HILFEMENU_Ueber, &QAction::triggered, this, &TMain::HILFEMENU_UeberClick);

    m_helpFile = HelpFile::locate(Resource::HelpFileName);

    SetUpNuvLink(m_comPort);
    m_operationUi = std::make_unique<WindowOperationUi>(*this);
    m_transferUi = std::make_unique<ForwardingOperationUi>(*m_operationUi, *this);
    m_transferRunner = new TransferRunner(*this);
    m_postponedStop = new PostponedStop(this);
    connect(m_postponedStop, &PostponedStop::postponed, this, [this] {
        m_operationUi->setStopBeforeSending(true);
        m_ui->StatusBar1->showMessage(m_postponedStop->exitSignal() ? Resource::ExitPostponed
                                                                    : Resource::CloseRefused);
    });
    connectSessionManager();

    // The window takes the size its layouts ask for at the desktop's font, and keeps it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    acceptFileDrops();

    QList<QWidget*> parameterFields = {
        m_ui->display_light_CheckBox, m_ui->digin_CheckBox,      m_ui->print_date_time_CheckBox,
        m_ui->data_interval_Edit,     m_ui->rs232_mode_ComboBox, m_ui->Alarm_Edit,
        m_ui->KorrekturX_Edit,        m_ui->KorrekturY_Edit,     m_ui->KorrekturZ_Edit,
        m_ui->OffsetX_Edit,           m_ui->OffsetY_Edit,        m_ui->OffsetZ_Edit,
    };
    for (std::size_t k = 0; k < KLimitCount; ++k)
        parameterFields << kEdit(k);
    m_formSource = new FormSource(*this, parameterFields, Resource::Title);

    auto* stations = new QAction(tr("S&tations..."), this);
    stations->setObjectName(QStringLiteral("Menu_Stations"));
    m_ui->Datei1->addAction(stations);
    connect(stations, &QAction::triggered, this, &TMain::Menu_StationsClick);

    FormCreate();
}

TMain::~TMain()
{
    // The window hides while QWidget's destructor runs, which moves the focus: by then this
    // is no longer a TMain to show a hint in.
    disconnect(m_focusHint);
}

void TMain::fitFieldsToFont()
{
    // A plain edit asks for room for 17 characters; an offset needs the longest 32-bit number.
    for (QLineEdit* edit : {m_ui->OffsetX_Edit, m_ui->OffsetY_Edit, m_ui->OffsetZ_Edit}) {
        const QFontMetrics metrics = edit->fontMetrics();
        const int width = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(u'x') +
                          metrics.horizontalAdvance(QStringLiteral("-2147483648 "));
        edit->setMaximumWidth(width);
    }
}

void TMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitFieldsToFont();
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
                            tr("Some lines of the station book were skipped:\n%1")
                                .arg(m_stationBook.problems().join(u'\n')),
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
    if (m_aboutDlg)
        m_aboutDlg->exec();
}

void TMain::HilfeMenu_HilfeClick()
{
    showHelp(Resource::HelpProgramContents);
}

void TMain::HilfeMenu_NUVHilfeClick()
{
    showHelp(Resource::HelpDeviceContents);
}

void TMain::Time_ButtonClick()
{
    const QTime time = m_ui->Uhrzeit_DateTimePicker->time();
    runTransfer([time](DeviceTransfers& transfers) { transfers.setTime(time); });
}

void TMain::Date_ButtonClick()
{
    const QDate date = m_ui->Datum_DateTimePicker->date();
    runTransfer([date](DeviceTransfers& transfers) { transfers.setDate(date); });
}

void TMain::Empfangen_ButtonClick()
{
    const QString from = target();
    m_operationUi->clearLastMessage();
    runTransfer([](DeviceTransfers& transfers) { transfers.readParameters(); });
    if (m_operationUi->lastMessage() == TransferMessage::ReadSuccessful)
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
    m_operationUi->clearLastMessage();
    runTransfer([](DeviceTransfers& transfers) { transfers.writeParameters(); });
    if (m_operationUi->lastMessage() == TransferMessage::WriteSuccessful)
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

void TMain::runTransfer(const std::function<void(DeviceTransfers&)>& operation)
{
    if (!m_comComboBox->portChosen()) {
        showError(DeviceLock::noPortChosen());
        return;
    }
    if (transferRunning())
        return;
    {
        // Every action that would act is off until the transfer has ended; the help stays.
        const ActionsOff off(
            {m_ui->Date_Button, m_ui->Time_Button, m_ui->Default_Button, m_ui->Empfangen_Button,
             m_ui->Senden_Button, m_ui->Quit_Button},
            {m_ui->Parametersatzladen, m_ui->Menu_Speichern, m_ui->HILFEMENU_Ueber});
        m_postponedStop->hold(true);
        m_operationUi->setStopBeforeSending(m_postponedStop->requested());
        const auto release = qScopeGuard([this] {
            m_postponedStop->hold(false);
            m_operationUi->setStopBeforeSending(false);
        });

        // The transfer's own copies, taken here: the worker touches neither the window's set
        // nor its link (the port selector may change the window's link meanwhile). Its set
        // goes back to the window's set whenever the window's thread meets the transfer (see
        // WindowOperationUi) and once more when it has ended.
        ParameterSet set = m_parameterSet;
        ComPort port;
        SetUpNuvLink(port);
        port.setPort(m_comPort.port());
        runGuarded([&] {
            m_operationUi->setTransferSet(&set);
            const auto handBack = qScopeGuard([&] {
                m_operationUi->setTransferSet(nullptr);
                m_parameterSet = set;
            });
            // The transfer thread reaches the widgets only through m_transferUi, which hands
            // every call back to this thread.
            DeviceTransfers transfers(port, set, *m_transferUi, *m_pacer);
            m_transferRunner->run([&] { operation(transfers); });
        });
    }
    if (m_ui->StatusBar1->currentMessage() == Resource::CloseRefused)
        m_ui->StatusBar1->clearMessage();
    stopAfterTransfer();
}

void TMain::stopAfterTransfer()
{
    if (const int signalNumber = m_postponedStop->exitSignal()) {
        QCoreApplication::exit(PostponedStop::exitStatus(signalNumber));
        return;
    }
    if (m_postponedStop->closeRequested()) {
        m_postponedStop->clear();
        // From the event loop, once the handler that ran the transfer has returned.
        QMetaObject::invokeMethod(this, &TMain::Quit_ButtonClick, Qt::QueuedConnection);
    }
}

void TMain::stopOnSignal(int signalNumber)
{
    if (!transferRunning()) {
        QCoreApplication::exit(PostponedStop::exitStatus(signalNumber));
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(Resource::ExitPostponed));
    std::fflush(stderr);
    m_postponedStop->requestExit(signalNumber);
    // Nobody waits for the transfer's message box now: its text goes where the rest goes.
    if (!m_openMessage.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(m_openMessage));
        std::fflush(stderr);
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            box->reject();
    }
}

void TMain::connectSessionManager()
{
#ifndef QT_NO_SESSIONMANAGER
    // A logout during a transfer: asked to wait where the session manager lets the program
    // ask, else the program stays until the transfer has ended (the end that follows is
    // a quit, which waits too).
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!transferRunning())
            return;
        if (manager.allowsInteraction())
            manager.cancel();
        else
            m_postponedStop->requestClose();
    });
#endif
}

bool TMain::transferRunning() const
{
    return m_transferRunner->running();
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

namespace {
// The one local file a drag carries; empty for anything else (text, several files, remote).
QString draggedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    return urls.first().toLocalFile();
}
} // namespace

void TMain::acceptFileDrops()
{
    // A parameter file dropped anywhere on the window is loaded. The edits take drops of
    // text themselves, so a file dropped on one of them must be caught before it becomes
    // the edit's text.
    setAcceptDrops(true);
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->acceptDrops())
            child->installEventFilter(this);
    }
}

bool TMain::handleFileDrag(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (draggedFile(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = draggedFile(drop->mimeData());
        if (path.isEmpty())
            return false;
        drop->acceptProposedAction();
        // Loaded after the drop has finished, so the file manager is not kept waiting while
        // a message box is open.
        QMetaObject::invokeMethod(
            this, [this, path] { loadParameterFile(path); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

bool TMain::eventFilter(QObject* watched, QEvent* event)
{
    if (handleFileDrag(event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (!handleFileDrag(event))
        QMainWindow::dragEnterEvent(event);
}

void TMain::dragMoveEvent(QDragMoveEvent* event)
{
    if (!handleFileDrag(event))
        QMainWindow::dragMoveEvent(event);
}

void TMain::dropEvent(QDropEvent* event)
{
    if (!handleFileDrag(event))
        QMainWindow::dropEvent(event);
}

LabeledEdit* TMain::kEdit(std::size_t k) const
{
    LabeledEdit* const edits[KLimitCount] = {
        m_ui->K0_Edit, m_ui->K1_Edit, m_ui->K2_Edit, m_ui->K3_Edit, m_ui->K4_Edit,
        m_ui->K5_Edit, m_ui->K6_Edit, m_ui->K7_Edit, m_ui->K8_Edit,
    };
    return edits[k];
}

ParameterFields TMain::fields() const
{
    ParameterFields f;
    f.Alarm_Edit = m_ui->Alarm_Edit->text();
    f.digin_CheckBox = m_ui->digin_CheckBox->isChecked();
    f.display_light_CheckBox = m_ui->display_light_CheckBox->isChecked();
    f.rs232_mode_ComboBox = m_ui->rs232_mode_ComboBox->currentIndex();
    f.print_date_time_CheckBox = m_ui->print_date_time_CheckBox->isChecked();
    f.KorrekturX_Edit = m_ui->KorrekturX_Edit->text();
    f.KorrekturY_Edit = m_ui->KorrekturY_Edit->text();
    f.KorrekturZ_Edit = m_ui->KorrekturZ_Edit->text();
    f.OffsetX_Edit = m_ui->OffsetX_Edit->text();
    f.OffsetY_Edit = m_ui->OffsetY_Edit->text();
    f.OffsetZ_Edit = m_ui->OffsetZ_Edit->text();
    f.data_interval_Edit = m_ui->data_interval_Edit->text();
    for (std::size_t k = 0; k < KLimitCount; ++k)
        f.K_Edit[k] = kEdit(k)->text();
    return f;
}

void TMain::setFields(const ParameterFields& f)
{
    m_ui->Alarm_Edit->setText(f.Alarm_Edit);
    m_ui->digin_CheckBox->setChecked(f.digin_CheckBox);
    m_ui->display_light_CheckBox->setChecked(f.display_light_CheckBox);
    // An index outside the items selects nothing and shows empty text.
    QComboBox* mode = m_ui->rs232_mode_ComboBox;
    const bool known = f.rs232_mode_ComboBox >= 0 && f.rs232_mode_ComboBox < mode->count();
    mode->setCurrentIndex(known ? f.rs232_mode_ComboBox : -1);
    m_ui->print_date_time_CheckBox->setChecked(f.print_date_time_CheckBox);
    m_ui->KorrekturX_Edit->setText(f.KorrekturX_Edit);
    m_ui->KorrekturY_Edit->setText(f.KorrekturY_Edit);
    m_ui->KorrekturZ_Edit->setText(f.KorrekturZ_Edit);
    m_ui->OffsetX_Edit->setText(f.OffsetX_Edit);
    m_ui->OffsetY_Edit->setText(f.OffsetY_Edit);
    m_ui->OffsetZ_Edit->setText(f.OffsetZ_Edit);
    m_ui->data_interval_Edit->setText(f.data_interval_Edit);
    for (std::size_t k = 0; k < KLimitCount; ++k)
        kEdit(k)->setText(f.K_Edit[k]);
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
    const QString line = caption + QStringLiteral(": ") + text;
    if (m_postponedStop->exitSignal()) {
        // The program is ending on a signal: nobody may be there to close a box.
        std::fprintf(stderr, "%s\n", qPrintable(line));
        std::fflush(stderr);
        return;
    }
    const QString outer = std::exchange(m_openMessage, transferRunning() ? line : QString());
    m_dialogs->message(caption, text, errorIcon);
    m_openMessage = outer;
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

void TMain::showFocusHint(const QWidget* focused)
{
    if (!focused || focused->window() != this || transferRunning())
        return;
    QString hint;
    for (const QWidget* widget = focused; widget && widget != this && hint.isEmpty();
         widget = widget->parentWidget())
        hint = widget->statusTip();
    if (hint.isEmpty())
        m_ui->StatusBar1->clearMessage();
    else
        m_ui->StatusBar1->showMessage(hint);
}

QString TMain::helpKeywordAtFocus() const
{
    return helpKeywordOf(QApplication::focusWidget());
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
    // Closing mid-transfer would leave the device with part of a parameter set: the close
    // waits until the transfer has ended.
    if (transferRunning()) {
        event->ignore();
        m_postponedStop->requestClose();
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
        showHelp(helpKeywordAtFocus());
        return;
    default:
        break;
    }
    QMainWindow::keyPressEvent(event);
}
