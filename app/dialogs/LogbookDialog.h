#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

// "Logbook...": where the logbook lives, this user's file or the team's PostgreSQL server
// (postgresql://USER@HOST:PORT/DATABASE), with a test of the connection that runs on a thread
// of its own, so a server that does not answer never holds the window up. A place that holds
// a password is refused with where a password belongs; the password is never shown.
class LogbookDialog : public QDialog
{
    Q_OBJECT

public:
    // where: the place now; empty for this user's file.
    explicit LogbookDialog(const QString& where, QWidget* parent = nullptr);
    ~LogbookDialog() override;

    // The place chosen: empty for this user's file.
    QString where() const;
    // The result of the last test, as shown.
    QString testResult() const;

    void accept() override;

signals:
    // A test has ended; testResult() says how.
    void tested();

public slots:
    void test();

private:
    void showResult(const QString& text);

    QLineEdit* m_where;
    QPushButton* m_test;
    QLabel* m_result;
    // Whether the dialog still stands when a test ends, for the test's thread.
    std::shared_ptr<bool> m_alive;
};
