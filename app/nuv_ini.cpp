#include "MainWindowPlaceholder.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    MainWindowPlaceholder window;
    window.show();
    return app.exec();
}
