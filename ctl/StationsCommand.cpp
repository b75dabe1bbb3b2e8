#include "StationsCommand.h"

#include "ExitStatus.h"

#include <QTextStream>

namespace {

QString normal(const QString& name)
{
    return name.trimmed().normalized(QString::NormalizationForm_C);
}

} // namespace

StationsCommand::StationsCommand(StationBook& book, QTextStream& out, QTextStream& err,
                                 std::function<int(const QString&)> usage)
    : m_book(book), m_out(out), m_err(err), m_usage(std::move(usage))
{
}

int StationsCommand::run(const QStringList& arguments, const std::optional<QString>& note)
{
    const QString action = arguments.value(0);
    const qsizetype count = arguments.size();
    if (note && action != u"add")
        return m_usage(tr("--note goes with stations add"));
    if (count == 0)
        return list();
    if (action == u"add" && count == 3)
        return add(arguments[1], arguments[2], note.value_or(QString()));
    if (action == u"remove" && count == 2)
        return remove(arguments[1]);
    if (action == u"rename" && count == 3)
        return rename(arguments[1], arguments[2]);
    if (action == u"add" || action == u"remove" || action == u"rename")
        return m_usage(tr("usage: nuvctl stations add NAME PORT [--note TEXT] | remove NAME | "
                          "rename OLD NEW (a name with spaces in quotes)"));
    return m_usage(tr("unknown stations command '%1': add, remove or rename").arg(action));
}

bool StationsCommand::load()
{
    m_book.load();
    for (const QString& problem : m_book.problems())
        m_err << "nuvctl: " << problem << '\n';
    m_err << Qt::flush;
    return m_book.readable();
}

int StationsCommand::fileProblem(const QString& problem)
{
    m_err << "nuvctl: " << problem << '\n' << Qt::flush;
    return ExitStatus::UsageError;
}

int StationsCommand::list()
{
    load();
    for (const Station& station : m_book.stations()) {
        m_out << station.name << '\t' << station.port;
        if (!station.note.isEmpty())
            m_out << '\t' << station.note;
        m_out << '\n';
    }
    m_out << Qt::flush;
    return ExitStatus::Ok;
}

QList<Station> StationsCommand::taken(const QString& leaving) const
{
    QList<Station> names;
    for (const Station& station : m_book.stations())
        if (station.name != leaving)
            names.append(station);
    for (const QString& name : m_book.unusedNames())
        names.append({name, {}, {}});
    return names;
}

int StationsCommand::change(const std::function<QString(QList<StationBook::Row>& rows)>& edit)
{
    for (int attempt = 1;; ++attempt) {
        if (!load())
            return fileProblem(m_book.problems().value(0));
        QList<StationBook::Row> rows;
        for (const Station& station : m_book.stations())
            rows.append({station.name, station});
        if (const QString problem = edit(rows); !problem.isEmpty())
            return m_usage(problem);
        StationBook edited = m_book;
        edited.setRows(rows);
        if (beforeSave)
            beforeSave();
        if (edited.save()) {
            m_book = edited;
            return ExitStatus::Ok;
        }
        if (!edited.changedMeanwhile())
            return fileProblem(
                tr("the station book could not be saved: %1").arg(edited.saveProblem()));
        // Another program wrote the book between our read and our save: read it again and
        // make the edit on what it holds now.
        if (attempt == Attempts)
            return fileProblem(tr("the station book %1 kept changing while it was being "
                                  "saved; nothing was saved")
                                   .arg(m_book.path()));
    }
}

int StationsCommand::add(const QString& name, const QString& port, const QString& note)
{
    const Station station{normal(name), port.trimmed(), note.trimmed()};
    return change([&](QList<StationBook::Row>& rows) {
        QString problem = StationBook::check(station, taken());
        if (problem.isEmpty())
            problem = StationBook::checkPort(station.port);
        if (problem.isEmpty())
            rows.append({{}, station});
        return problem;
    });
}

int StationsCommand::remove(const QString& name)
{
    const QString wanted = normal(name);
    return change([&](QList<StationBook::Row>& rows) {
        const auto before = rows.size();
        rows.removeIf([&](const StationBook::Row& row) { return row.station.name == wanted; });
        return rows.size() < before
                   ? QString()
                   : tr("the station book has no station “%1” (%2)").arg(wanted, m_book.path());
    });
}

int StationsCommand::rename(const QString& from, const QString& to)
{
    const QString former = normal(from);
    const QString name = normal(to);
    return change([&](QList<StationBook::Row>& rows) {
        for (StationBook::Row& row : rows) {
            if (row.station.name != former)
                continue;
            Station renamed = row.station;
            renamed.name = name;
            const QString problem = StationBook::check(renamed, taken(former));
            if (problem.isEmpty())
                row.station = renamed;
            return problem;
        }
        return tr("the station book has no station “%1” (%2)").arg(former, m_book.path());
    });
}
