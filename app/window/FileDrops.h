#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Takes a parameter file dropped anywhere on a window: one local file, handed to `load`
// once the drop has finished, so the file manager is not kept waiting while a message box is
// open. Text, several files and remote files are left to the widgets as before. The edits
// take drops of text themselves, so a file dropped on one of them is caught before it
// becomes the edit's text.
class FileDrops : public QObject
{
public:
    // Owned by the window. Run once the window's widgets are made.
    static void accept(QWidget& window, std::function<void(const QString& path)> load);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileDrops(QWidget& window, std::function<void(const QString& path)> load);

    std::function<void(const QString& path)> m_load;
};
