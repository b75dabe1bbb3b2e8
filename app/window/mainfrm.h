#pragma once

#include "ComPort.h"
#include "DeviceTransfers.h"
#include "LastChoice.h"
#include "ParameterFields.h"
#include "ParameterSet.h"
#include "SleepPacer.h"
#include "StationBook.h"
#include "SystemDialogs.h"

#include <QMainWindow>
#include <functional>
#include <memory>

namespace Ui {
class TMainForm;
}
class ComComboBox;
class FormSource;
class ForwardingOperationUi;
class TransferRunner;
class LabeledEdit;
class PostponedStop;
class TAboutDlg;
class WindowOperationUi;

// The program's one window: the parameter fields, the device and file buttons, and the
// services the device and file handlers use (cursor, gauge, message boxes, error display).
// It owns the parameter set and the serial link for the whole run.
class TMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    ParameterSet& parameterSet() { return m_parameterSet; }
    ComPort& comPort() { return m_comPort; }
    ComComboBox* comComboBox() const { return m_comComboBox; }

    // Shows the parameter set in the fields / collects the fields into it.
    void ParameterSetToForm();
    void FormToParameterSet();

    // Copies between the widgets and the plain field model (no conversions).
    ParameterFields fields() const;
    void setFields(const ParameterFields& fields);

    // The About box shown by Help > About... (owned by the application, not the window).
    void setAboutDialog(TAboutDlg* dialog) { m_aboutDlg = dialog; }
    TAboutDlg* aboutDialog() const { return m_aboutDlg; }

    // The help document; empty when none was found.
    QString helpFile() const { return m_helpFile; }
    void setHelpFile(const QString& path) { m_helpFile = path; }
    // Opens the help at a keyword's section; an empty keyword opens the program contents.
    void showHelp(const QString& keyword);

    // Loads a parameter file into the set and the fields, as "Load parameter set" does
    // once its dialog is confirmed: a short or unreadable file is reported, and the set is
    // shown in every case.
    void loadParameterFile(const QString& path);
    // Shows the window and, once the first activation has put the defaults in, loads the
    // given parameter file (none when empty): the program's start with a file argument.
    void showAndLoad(const QString& path);

    // --- Services for the device and file handlers ---

    // Sets COM_ProgressBar (clamped to 0..100); painted with the next frame.
    void setGauge(int value);
    int gauge() const;
    // Modal box with one OK button; the window takes no input until it is closed.
    void showMessage(const QString& caption, const QString& text, bool errorIcon);
    // The error display for an error that escaped a handler: title caption, error sign.
    void showError(const QString& text);
    // The error display's text: "." appended unless the text ends in "." or in a character
    // that sorts before it.
    static QString errorDisplayText(const QString& text);
    // Runs a handler body; a std::exception escaping it goes to the error display, so no
    // exception unwinds through Qt. Clean-up belongs in the body's scope guards.
    void runGuarded(const std::function<void()>& body);

    // Whose set the form holds, and which fields differ from it.
    FormSource& formSource() const { return *m_formSource; }
    // The stations the port selector lists.
    StationBook& stationBook() { return m_stationBook; }
    // What a transfer talks to now: the chosen station's name, else the port's.
    QString target() const;

    // True while a device transfer runs; the window then takes no input, its actions are off,
    // and a close or quit waits until the transfer has ended.
    bool transferRunning() const;

    // A stop signal (SIGTERM, SIGHUP, SIGINT) from the system: ends the program at once, or,
    // during a transfer, right after it, its result going to standard error.
    void stopOnSignal(int signalNumber);

    // --- Seams for tests ---

    // The message boxes, file dialogs and help viewer; the desktop's own unless replaced.
    // The window does not own them.
    void setDialogs(WindowDialogs& dialogs) { m_dialogs = &dialogs; }
    // The pauses between bytes of a transfer; real sleeps unless replaced.
    void setPacer(Pacer& pacer) { m_pacer = &pacer; }

private slots:
    void Default_ButtonClick();
    void Quit_ButtonClick();
    void HILFEMENU_UeberClick();
    void HilfeMenu_HilfeClick();
    void HilfeMenu_NUVHilfeClick();

    void Time_ButtonClick();
    void Date_ButtonClick();
    void Empfangen_ButtonClick();
    void Senden_ButtonClick();
    void Menu_SpeichernClick();
    void ParametersatzladenClick();
    void Menu_StationsClick();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void fitFieldsToFont();
    LabeledEdit* kEdit(std::size_t k) const;
    QString helpKeywordAtFocus() const;
    // The status bar shows the hint of the control with the focus, as of the one under the mouse.
    void showFocusHint(const QWidget* focused);
    // Runs a device operation on the transfer thread; link errors reach the error display.
    void runTransfer(const std::function<void(DeviceTransfers&)>& operation);
    // Carries out a stop that was asked for during the transfer just ended.
    void stopAfterTransfer();
    void connectSessionManager();
    void acceptFileDrops();
    bool handleFileDrag(QEvent* event);

    std::unique_ptr<Ui::TMainForm> m_ui;
    ParameterSet m_parameterSet{};
    ComPort m_comPort;
    SleepPacer m_sleepPacer;
    Pacer* m_pacer = &m_sleepPacer;
    SystemDialogs m_systemDialogs{*this};
    WindowDialogs* m_dialogs = &m_systemDialogs;
    std::unique_ptr<WindowOperationUi> m_operationUi;
    std::unique_ptr<ForwardingOperationUi> m_transferUi;
    TransferRunner* m_transferRunner = nullptr;
    PostponedStop* m_postponedStop = nullptr;
    // The text of the transfer's message box while it is open.
    QString m_openMessage;
    ComComboBox* m_comComboBox = nullptr;
    StationBook m_stationBook;
    LastChoice m_lastChoice;
    FormSource* m_formSource = nullptr;
    TAboutDlg* m_aboutDlg = nullptr;
    QString m_helpFile;
    bool m_activated = false;
    QMetaObject::Connection m_focusHint;
};
