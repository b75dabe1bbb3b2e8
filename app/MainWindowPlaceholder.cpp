/*
 * A bare main window that sets only its fixed title.
 */
#include "MainWindowPlaceholder.h"

MainWindowPlaceholder::MainWindowPlaceholder(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("NUV_Ini V2.0 (02/2010)"));
}
