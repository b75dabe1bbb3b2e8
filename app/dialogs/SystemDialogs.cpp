#include "SystemDialogs.h"

#include "About.h"
#include "HistoryDialog.h"
#include "LogbookDialog.h"
#include "NetworkPortDialog.h"
#include "Resource.h"
#include "StationsDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

void SystemDialogs::message(const QString& caption, const QString& text, bool errorIcon)
{
    // The window is the box's parent, so it takes no input until the box is closed.
    QMessageBox box(errorIcon ? QMessageBox::Critical : QMessageBox::NoIcon, caption, text,
                    QMessageBox::Ok, &m_window);
    box.exec();
}

QString SystemDialogs::askFile(FileDialog kind)
{
    if (kind == FileDialog::Save) {
        QFileDialog dialog(&m_window, Resource::SaveDialogTitle);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({Resource::FilterParameterFiles, Resource::FilterAllFilesSave});
        // Parameter files are .NUI files; a name typed without an extension gets that one,
        // so the file shows up under the open dialog's preselected filter.
        dialog.setDefaultSuffix(QStringLiteral("NUI"));
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    QFileDialog dialog(&m_window);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({Resource::FilterParameterFiles, Resource::FilterAllFilesOpen});
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

bool SystemDialogs::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool SystemDialogs::ask(const QString& caption, const QString& text)
{
    // Over a dialog that asks (the stations' one), not behind it.
    QWidget* over = QApplication::activeModalWidget();
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    over ? over : &m_window);
    // A slip of the Enter key must not reconfigure a station or throw edits away.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

WindowDialogs::EditsChoice SystemDialogs::askAboutEdits(const QString& caption, const QString& text)
{
    QWidget* over = QApplication::activeModalWidget();
    QMessageBox box(QMessageBox::Warning, caption, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    over ? over : &m_window);
    // Enter keeps the edits; Escape and the window's close button change nothing.
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return EditsChoice::Save;
    case QMessageBox::Discard:
        return EditsChoice::Discard;
    default:
        return EditsChoice::Cancel;
    }
}

bool SystemDialogs::editStations(StationBook& book)
{
    StationsDialog dialog(book, *this, &m_window);
    m_helpKey.watch(dialog, Resource::HelpStations);
    m_editingStations = true;
    const bool saved = dialog.exec() == QDialog::Accepted;
    m_editingStations = false;
    return saved;
}

QString SystemDialogs::askNetworkPort(const QString& current)
{
    m_addedStation.clear();
    NetworkPortDialog dialog(QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                               : &m_window);
    m_helpKey.watch(dialog, Resource::HelpNetworkPort);
    dialog.setPortName(current);
    dialog.offerStationBook(!m_editingStations);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    m_addedStation = dialog.addedStation();
    return dialog.portName();
}

TAboutDlg& SystemDialogs::aboutBox()
{
    if (!m_about) {
        // A child of the window only for stacking; it lives as long as the window.
        m_about = new TAboutDlg(&m_window);
        m_about->hide();
        m_helpKey.watch(*m_about, Resource::HelpProgramContents);
    }
    return *m_about;
}

void SystemDialogs::about()
{
    aboutBox().exec();
}

std::optional<QString> SystemDialogs::chooseLogbook(const QString& where)
{
    LogbookDialog dialog(where, &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.where();
}

std::optional<LogEntry> SystemDialogs::history(const QString& station, const Logbook& logbook)
{
    HistoryDialog dialog(station, logbook, &m_window);
    m_helpKey.watch(dialog, Resource::HelpHistory);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}
