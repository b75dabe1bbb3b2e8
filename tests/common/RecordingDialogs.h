#pragma once

#include "Logbook.h"
#include "WindowDialogs.h"

#include <QGuiApplication>
#include <QList>
#include <QStringList>
#include <QTest>
#include <functional>

class StationBook;

// One message box the window asked for, with what the test records alongside it.
struct Message
{
    QString caption;
    QString text;
    bool errorIcon = false;
    bool busyCursor = false; // the hour-glass was still showing
    QString note;            // what RecordingDialogs::noteAtMessage said at that moment
    bool operator==(const Message&) const = default;
};

namespace QTest {
template <> inline char* toString(const Message& m)
{
    return qstrdup(qPrintable(QStringLiteral("{%1 | %2 | icon %3 | busy %4 | %5}")
                                  .arg(m.caption, m.text)
                                  .arg(m.errorIcon)
                                  .arg(m.busyCursor)
                                  .arg(m.note)));
}
} // namespace QTest

// Stands in for the window's dialogs: records every message box, question, file dialog,
// network port question, About box and help request, and answers them as the test says,
// without a modal window.
class RecordingDialogs : public WindowDialogs
{
public:
    QList<Message> messages;
    // Taken with each message, e.g. what a field shows while the box would be open.
    std::function<QString()> noteAtMessage;

    QList<FileDialog> fileDialogs;
    QStringList fileAnswers; // what the "operator" picks in the next file dialogs; then cancel

    QList<QUrl> openedUrls;
    bool viewerOpens = true; // whether a help viewer takes the address

    QList<Message> questions; // caption and text of every question asked
    QList<bool> answers;      // the "operator's" next answers; then answerAfterwards
    bool answerAfterwards = true;

    // The questions about edits that would be lost, and the "operator's" next answers; then
    // editsAnswerAfterwards.
    QList<Message> editQuestions;
    QList<EditsChoice> editsAnswers;
    EditsChoice editsAnswerAfterwards = EditsChoice::Discard;

    int stationDialogs = 0;
    // What the "operator" does in the stations dialog; returns whether it was saved.
    std::function<bool(StationBook&)> stationEdits;

    QStringList networkPortQuestions; // the port each question started from
    QStringList networkPortAnswers;   // the "operator's" next answers; then cancel

    int aboutBoxes = 0;

    QStringList historyStations; // the station each "History..." was opened for
    // What the "operator" picks there; none when unset.
    std::function<std::optional<LogEntry>(const QString&, const Logbook&)> historyChoice;

    void message(const QString& caption, const QString& text, bool errorIcon) override
    {
        messages.append({caption, text, errorIcon, QGuiApplication::overrideCursor() != nullptr,
                         noteAtMessage ? noteAtMessage() : QString()});
    }
    QString askFile(FileDialog kind) override
    {
        fileDialogs.append(kind);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    bool openUrl(const QUrl& url) override
    {
        openedUrls.append(url);
        return viewerOpens;
    }
    bool ask(const QString& caption, const QString& text) override
    {
        questions.append({caption, text, false, QGuiApplication::overrideCursor() != nullptr,
                          noteAtMessage ? noteAtMessage() : QString()});
        return answers.isEmpty() ? answerAfterwards : answers.takeFirst();
    }
    EditsChoice askAboutEdits(const QString& caption, const QString& text) override
    {
        editQuestions.append({caption, text, false, QGuiApplication::overrideCursor() != nullptr,
                              noteAtMessage ? noteAtMessage() : QString()});
        return editsAnswers.isEmpty() ? editsAnswerAfterwards : editsAnswers.takeFirst();
    }
    bool editStations(StationBook& book) override
    {
        ++stationDialogs;
        return stationEdits ? stationEdits(book) : false;
    }

    QString askNetworkPort(const QString& current) override
    {
        networkPortQuestions.append(current);
        return networkPortAnswers.isEmpty() ? QString() : networkPortAnswers.takeFirst();
    }
    void about() override { ++aboutBoxes; }
    std::optional<LogEntry> history(const QString& station, const Logbook& logbook) override
    {
        historyStations.append(station);
        return historyChoice ? historyChoice(station, logbook) : std::nullopt;
    }

    QStringList texts() const
    {
        QStringList all;
        for (const Message& m : messages)
            all.append(m.text);
        return all;
    }

    // The text of the newest message; empty before the first.
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
};
