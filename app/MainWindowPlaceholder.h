#pragma once

#include <QMainWindow>

// Stand-in until the real main window lands.
class MainWindowPlaceholder : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindowPlaceholder(QWidget* parent = nullptr);
};
