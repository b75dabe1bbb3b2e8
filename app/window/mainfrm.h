#pragma once

#include "ComPort.h"
#include "FormQuestions.h"
#include "ParameterFields.h"
#include "ParameterSet.h"
#include "PcClockState.h"
#include "PortChoice.h"
#include "SystemDialogs.h"
#include "TransferResult.h"
#include "WindowLogbook.h"
#include "WindowTransfer.h"

#include <QMainWindow>
#include <QPair>
#include <functional>
#include <memory>

namespace Ui {
class TMainForm;
}
class ClockPickers;
class ClockSetter;
class ComComboBox;
class FieldFeedback;
class FocusHint;
class WindowNotices;
class FormFields;
class FormSource;
class WindowFiles;
class Pacer;

// The program's one window (`Main`): the parameter fields, the device and file buttons and
// their handlers, and the services those use (gauge, message boxes, error display, help).
// It owns the parameter set for the whole run, and the port selector with the port chosen
// in it (`ComPort`, which the window never opens: each transfer takes a link of its own to
// that port). Transfers run in WindowTransfer.
class TMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    ParameterSet& parameterSet() { return m_parameterSet; }
    // The port the selector has chosen (its name only).
    ComPort& comPort() { return m_comPort; }
    ComComboBox* comComboBox() const { return &m_portChoice->selector(); }
    WindowTransfer& transfer() { return *m_transfer; }
    // The desktop's own dialogs, the window's unless replaced (setDialogs).
    SystemDialogs& systemDialogs() { return m_systemDialogs; }

    // Shows the parameter set in the fields / collects the fields into it.
    void ParameterSetToForm();
    void FormToParameterSet();

    // Copies between the widgets and the plain field model (no conversions).
    ParameterFields fields() const;
    void setFields(const ParameterFields& fields);

    // Opens the help at a keyword's section; an empty keyword opens the program contents.
    void showHelp(const QString& keyword);

    // Loads a parameter file into the set and the fields, as "Load parameter set" does
    // once its dialog is confirmed: a short or unreadable file is reported, and the set is
    // shown in every case. Over edits neither sent nor saved it asks first (a drop, say).
    void loadParameterFile(const QString& path);
    // Shows the window and, once the first activation has put the defaults in, loads the
    // given parameter file (none when empty): the program's start with a file argument.
    void showAndLoad(const QString& path);

    // --- Services for the handlers ---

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
    // What a transfer talks to now: the chosen station's name, else the port's.
    QString target() const { return m_portChoice->target(); }
    // True while a device transfer runs (see WindowTransfer::running).
    bool transferRunning() const { return m_transfer->running(); }

    // --- Seams for tests ---

    // The message boxes, file dialogs, help viewer and the other dialogs; the desktop's own
    // unless replaced. The window does not own them.
    void setDialogs(WindowDialogs& dialogs);
    // The pauses between bytes of a transfer; real sleeps unless replaced.
    void setPacer(Pacer& pacer) { m_transfer->setPacer(pacer); }
    // The help document; found beside the program or in its data folder unless replaced
    // (empty: none).
    void setHelpFile(const QString& path) { m_helpFile = path; }
    // What the system says of the PC's clock (PcClockState::ofKernel unless replaced).
    void setClockState(std::function<PcClockState()> state) { m_clockState = std::move(state); }
    // Lets a test choose the clock and the wait of the UTC clock action; called on the
    // transfer's thread.
    void setClockSeam(std::function<void(ClockSetter&)> seam) { m_clockSeam = std::move(seam); }
    // The date and time pickers and whether they follow the clock.
    ClockPickers& clockPickers() { return *m_clockPickers; }
    // The logbook the window records into and "History..." shows; the user's unless replaced.
    // Whatever the former one still had to record is recorded first.
    void setLogbook(const QString& path) { m_logbook->setPath(path); }
    // Records off the window's thread; a test waits on it before it reads the logbook.
    LogbookQueue& logbook() { return m_logbook->queue(); }

private slots:
    // One handler per button or menu entry, named after its control (partly German).
    void Default_ButtonClick();     // "Set default values"
    void Quit_ButtonClick();        // "Exit program"
    void HILFEMENU_UeberClick();    // Help > About...
    void HilfeMenu_HilfeClick();    // Help > NUV_Ini...: the program's help
    void HilfeMenu_NUVHilfeClick(); // Help > NUV...: the device's help

    void Time_ButtonClick();
    void Date_ButtonClick();
    void Utc_ButtonClick();         // the date and time from this PC's UTC clock
    void Empfangen_ButtonClick();   // "Receive parameters"
    void Senden_ButtonClick();      // "Send parameters"
    void Menu_SpeichernClick();     // File > Save parameter set
    void ParametersatzladenClick(); // File > Load parameter set
    void Menu_StationsClick();      // File > Stations...
    void Menu_HistoryClick();       // File > History...
    void Menu_LogbookClick();       // File > Logbook...

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Once the window is built: title, pickers, and the port list after the first frame.
    void FormCreate();
    // The first activation: the defaults.
    void FormActivate();
    void setUpButtons();
    void setUpTransfer();
    // The defaults in every field and the set; the operator's own set, as at the start.
    void setDefaults();
    // A transfer to the chosen port; refused with the error display while none is chosen.
    // Recorded in the logbook with what the window's set then holds, and done(): what a clock
    // set that went out set (asked once it has ended).
    TransferResult runTransfer(TransferResult::Operation kind,
                               const WindowTransfer::DeviceOperation& operation,
                               const std::function<QString()>& done = {});
    // Before something replaces the fields or ends the window: with edits neither sent nor
    // saved, asks whether to save them first, throw them away, or not go on. True: go on.
    bool settleEdits(FormQuestions::Replacing what, const QString& name = {});
    // Before a clock is set from this PC's: the question when the system does not know the
    // PC's clock to be right. True: go on.
    bool clockAllowed(const QString& station);

    std::unique_ptr<Ui::TMainForm> m_ui;
    ParameterSet m_parameterSet{};
    ComPort m_comPort;
    SystemDialogs m_systemDialogs{*this};
    WindowDialogs* m_dialogs = &m_systemDialogs;
    std::unique_ptr<FormFields> m_fields;
    std::unique_ptr<WindowTransfer> m_transfer;
    PortChoice* m_portChoice = nullptr; // the selector and the book
    FormSource* m_formSource = nullptr;
    FieldFeedback* m_fieldFeedback = nullptr;
    std::unique_ptr<FormQuestions> m_questions;
    std::unique_ptr<WindowFiles> m_files;
    QString m_helpFile;
    std::function<PcClockState()> m_clockState = &PcClockState::ofKernel;
    std::function<void(ClockSetter&)> m_clockSeam;
    ClockPickers* m_clockPickers = nullptr; // a child of the date picker
    bool m_activated = false;
    WindowLogbook* m_logbook = nullptr; // a child of the status bar
    WindowNotices* m_notices = nullptr; // a child of the window
    // Last, so it goes first: no hint is shown while the window is torn down.
    std::unique_ptr<FocusHint> m_focusHint;
};
