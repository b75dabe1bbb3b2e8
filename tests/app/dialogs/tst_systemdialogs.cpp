// The desktop's dialogs the window uses: their exact titles, filters and parent, so a
// stand-in in the other tests answers the same questions the operator is asked.
#include "Logbook.h"
#include "Resource.h"
#include "StationBook.h"
#include "SystemDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs `look` on the modal window that appears next, then closes it as Cancel would.
void inspectNextModal(const std::function<void(QWidget*)>& look)
{
    // The zero delay only queues the callback: it runs once an event loop turns, which here is the
    // one the dialog call under test spins. So this must be called before the dialog is asked for,
    // not after.
    QTimer::singleShot(0, [look] {
        QWidget* modal = QApplication::activeModalWidget();
        // A failed QVERIFY or QCOMPARE inside `look` returns from `look` alone, so the dialog is
        // still rejected below and the call under test can return. With no modal window `look`
        // gets a null pointer, which its own cast check reports.
        look(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
}

} // namespace

class TestSystemDialogs : public QObject
{
    Q_OBJECT

private slots:
    void fileDialogs_data();
    void fileDialogs();
    void messageBoxStandsOverTheWindow_data();
    void messageBoxStandsOverTheWindow();
    void editsQuestionOffersSaveDiscardCancel_data();
    void editsQuestionOffersSaveDiscardCancel();
    void f1InEachDialogOpensItsSection_data();
    void f1InEachDialogOpensItsSection();
};

void TestSystemDialogs::f1InEachDialogOpensItsSection_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("keyword");
    QTest::newRow("Stations") << "stations" << Resource::HelpStations;
    QTest::newRow("Network port") << "network port" << Resource::HelpNetworkPort;
    QTest::newRow("History") << "history" << Resource::HelpHistory;
    QTest::newRow("About") << "about" << Resource::HelpProgramContents;
}

void TestSystemDialogs::f1InEachDialogOpensItsSection()
{
    QFETCH(QString, dialog);
    QFETCH(QString, keyword);
    QTemporaryDir dir; // the book and the logbook of this case, never the user's
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    QMainWindow window;
    window.show();
    SystemDialogs dialogs(window);
    QStringList asked;
    dialogs.setHelp([&](const QString& section) { asked << section; });
    QString modalTitle;
    inspectNextModal([&](QWidget* modal) {
        QVERIFY(modal);
        modalTitle = modal->windowTitle();
        // F1 wherever the focus is in the dialog; the About box's button has it, say.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && modal->isAncestorOf(focus) ? focus : modal, Qt::Key_F1);
    });
    StationBook book;
    const Logbook logbook(dir.filePath("logbook.sqlite"));
    if (dialog == u"stations")
        dialogs.editStations(book);
    else if (dialog == u"network port")
        dialogs.askNetworkPort({});
    else if (dialog == u"history")
        dialogs.history(QStringLiteral("north"), logbook);
    else
        dialogs.about();
    QVERIFY(!modalTitle.isEmpty());
    QCOMPARE(asked, QStringList{keyword});
}

void TestSystemDialogs::fileDialogs_data()
{
    QTest::addColumn<WindowDialogs::FileDialog>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("filters");
    // Enum values travel as int, so each row casts them; the type streamed into a row must match
    // its column.
    QTest::addColumn<int>("acceptMode");
    QTest::addColumn<QString>("defaultSuffix");

    // Filter texts are compared exactly, letter case included: "all files" here, "all Files" in
    // the open row.
    QTest::newRow("save") << WindowDialogs::FileDialog::Save << Resource::SaveDialogTitle.toString()
                          << QStringList{"NUV parameter files [*.nui] (*.NUI)",
                                         "all files [*.*] (*)"}
                          << int(QFileDialog::AcceptSave) << "NUI";
    // The open dialog keeps the desktop's own title.
    QFileDialog plainOpen;
    // Reading the title from an untouched dialog at run time keeps this row right whatever
    // language or wording Qt uses.
    plainOpen.setFileMode(QFileDialog::ExistingFile);
    QTest::newRow("open") << WindowDialogs::FileDialog::Open << plainOpen.windowTitle()
                          << QStringList{"NUV parameter files [*.nui] (*.NUI)",
                                         "all Files [*.*] (*)"}
                          << int(QFileDialog::AcceptOpen) << "";
}

void TestSystemDialogs::fileDialogs()
{
    QFETCH(WindowDialogs::FileDialog, kind);
    QFETCH(QString, title);
    QFETCH(QStringList, filters);
    QFETCH(int, acceptMode);
    QFETCH(QString, defaultSuffix);

    QMainWindow window;
    window.show();
    SystemDialogs dialogs(window);
    bool seen = false;
    inspectNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        // Set only after the cast succeeded, so it stays false both when no modal window appeared
        // and when it was of another type.
        seen = true;
        QCOMPARE(dialog->parentWidget(), &window);
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->nameFilters(), filters);
        // Preselected: the parameter files (shown without the pattern).
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("NUV parameter files [*.nui]"));
        QCOMPARE(int(dialog->acceptMode()), acceptMode);
        QCOMPARE(dialog->defaultSuffix(), defaultSuffix);
        QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
        // With this option off, Qt asks before an existing file is chosen for saving.
        QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
        if (kind == WindowDialogs::FileDialog::Open)
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    });
    // Blocks until the queued callback has rejected the dialog; the callback's references to this
    // function's locals are therefore still valid when it runs.
    QCOMPARE(dialogs.askFile(kind), QString()); // cancelled
    QVERIFY(seen);
}

void TestSystemDialogs::messageBoxStandsOverTheWindow_data()
{
    QTest::addColumn<bool>("errorIcon");
    QTest::addColumn<int>("icon");
    QTest::newRow("error") << true << int(QMessageBox::Critical);
    QTest::newRow("plain") << false << int(QMessageBox::NoIcon);
}

void TestSystemDialogs::messageBoxStandsOverTheWindow()
{
    QFETCH(bool, errorIcon);
    QFETCH(int, icon);

    QMainWindow window;
    window.show();
    SystemDialogs dialogs(window);
    bool seen = false;
    inspectNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->parentWidget(), &window);
        QVERIFY(box->isModal());
        QCOMPARE(box->windowTitle(), Resource::CaptionNuv);
        QCOMPARE(box->text(), Resource::ReadSuccessful);
        QCOMPARE(int(box->icon()), icon);
        // Compares the whole set of buttons, so an extra one fails as well as a missing OK.
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
    });
    dialogs.message(Resource::CaptionNuv, Resource::ReadSuccessful, errorIcon);
    QVERIFY(seen);
}

void TestSystemDialogs::editsQuestionOffersSaveDiscardCancel_data()
{
    QTest::addColumn<int>("press"); // the button pressed; NoButton: Escape
    QTest::addColumn<int>("choice");
    using Choice = WindowDialogs::EditsChoice;
    QTest::newRow("save") << int(QMessageBox::Save) << int(Choice::Save);
    QTest::newRow("discard") << int(QMessageBox::Discard) << int(Choice::Discard);
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << int(Choice::Cancel);
    // Escape must give the same answer as the Cancel button, never Discard, which would lose the
    // edits.
    QTest::newRow("escape") << int(QMessageBox::NoButton) << int(Choice::Cancel);
}

void TestSystemDialogs::editsQuestionOffersSaveDiscardCancel()
{
    QFETCH(int, press);
    QFETCH(int, choice);
    QMainWindow window;
    window.show();
    SystemDialogs dialogs(window);
    bool seen = false;
    // Not inspectNextModal: that rejects the dialog itself, while here the way the box is closed
    // is what decides the answer. The press comes last because it ends the box.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->parentWidget(), &window);
        QCOMPARE(box->windowTitle(), Resource::Title);
        QCOMPARE(box->text(), QStringLiteral("edits"));
        QCOMPARE(box->standardButtons(),
                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // Enter keeps the edits.
        QCOMPARE(static_cast<QAbstractButton*>(box->defaultButton()),
                 box->button(QMessageBox::Save));
        // NoButton names no button to click, so that row sends the key to the box. For the others,
        // "discard" for example clicks the real Discard button and line by line expects
        // Choice::Discard from askAboutEdits.
        if (press == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(QMessageBox::StandardButton(press))->click();
    });
    QCOMPARE(int(dialogs.askAboutEdits(Resource::Title, QStringLiteral("edits"))), choice);
    QVERIFY(seen);
}

QTEST_MAIN(TestSystemDialogs)
#include "tst_systemdialogs.moc"
