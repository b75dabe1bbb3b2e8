#include "About.h"
#include "Resource.h"
#include "mainfrm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nuv-ini"));
    QApplication::setApplicationDisplayName(Resource::Title);

    TMain Main;
    // Owned by the window only for stacking; it lives until exit like the window.
    auto* AboutDlg = new TAboutDlg(&Main);
    AboutDlg->hide();
    Main.setAboutDialog(AboutDlg);

    Main.show();
    return QApplication::exec();
}
