#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TAboutForm;
}

// The About box: product picture and a short description. OK is the default and the cancel
// button; every way of closing it ends with the result OK.
class TAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutDlg(QWidget* parent = nullptr);
    ~TAboutDlg() override;

public slots:
    void reject() override; // Esc and the frame's close button act as OK

private slots:
    void OK_ButtonClick();

private:
    void FormCreate();

    std::unique_ptr<Ui::TAboutForm> m_ui;
};
