/*
 * Shows the About box, styles its disabled description and turns each way of closing it into
 * acceptance.
 */
#include "About.h"

#include "AccessibleForm.h"
#include "Resource.h"
#include "ui_About.h"

#include <QPalette>
#include <QStyle>

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::TAboutForm>())
{
    m_ui->setupUi(this);

    // The description is disabled, as designed, but must read like normal text.
    QFont memoFont = m_ui->Memo1->font();
    memoFont.setBold(true);
    m_ui->Memo1->setFont(memoFont);
    QPalette memoPalette = m_ui->Memo1->palette();
    // The disabled group is the one in use here; setting all three keeps the text black in any
    // state.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        memoPalette.setColor(group, QPalette::WindowText, Qt::black);
    m_ui->Memo1->setPalette(memoPalette);

    m_ui->OK_Button->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(m_ui->OK_Button, &QPushButton::clicked, this, &TAboutDlg::OK_ButtonClick);
    // Must follow setupUi(), since the accessible names are taken from the finished texts.
    FormCreate();
}

TAboutDlg::~TAboutDlg() = default;

void TAboutDlg::FormCreate()
{
    setWindowTitle(Resource::Title);
    AccessibleForm::complete(*this);
}

void TAboutDlg::OK_ButtonClick()
{
    accept();
}

void TAboutDlg::reject()
{
    // QDialog sends Esc and the close button here, so exec() returns Accepted for them too.
    OK_ButtonClick();
}
