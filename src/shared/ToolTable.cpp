/*
 * Keeps tool commands by name and runs them, with race-log creation as the fallback for names that
 * start with "new". Every run goes through runReported, so a throwing command is shown in a
 * message box instead of escaping, and commandTopic turns the tool's caption into the words that
 * message uses.
 */
#include "shared/ToolTable.h"

#include "platform/MessageBox.h"

#include <exception>

void ToolTable::add(const QString& name, ToolCommand command)
{
    m_commands[name] = std::move(command);
}

bool ToolTable::contains(const QString& name) const
{
    return m_commands.count(name) > 0;
}

bool ToolTable::runs(const QString& name) const
{
    // miNewRaceLog always goes to the race-log command, even when a command of that name was
    // added.
    if (name == QLatin1String("miNewRaceLog"))
        return bool(m_newRaceLog);
    const auto found = m_commands.find(name);
    // A name added with an empty command counts as not runnable and does not fall back to the
    // "new" rule.
    if (found != m_commands.end())
        return bool(found->second);
    return name.startsWith(QLatin1String("new")) && m_newRaceLog;
}

bool ToolTable::run(const QString& name, MainWindowHost& host, const QString& caption) const
{
    if (!runs(name))
        return false;
    const bool untyped = name == QLatin1String("miNewRaceLog");
    const auto found = m_commands.find(name);
    runReported(caption, [&] {
        if (!untyped && found != m_commands.end())
            found->second(host);
        else
            m_newRaceLog(host, untyped ? QString() : name.mid(3));
    });
    return true;
}

QString commandTopic(const QString& caption)
{
    QString topic;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" stands for one "&"; a single one marks the key of the letter after it.
        if (caption[i] == QLatin1Char('&') && ++i == caption.size())
            break;
        topic += caption[i];
    }
    topic.remove(QStringLiteral("..."));
    return topic.trimmed();
}

bool runReported(const QString& caption, const std::function<void()>& command)
{
    QString why;
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        why = QString::fromLocal8Bit(error.what());
    } catch (...) {
        why = QStringLiteral("an error of unknown kind");
    }
    // Said outside the handler: the box lets events run, and they may throw in their turn.
    const QString topic = commandTopic(caption);
    MsgBox(QStringLiteral("The command ") + topic + QStringLiteral(" was not completed:\r\n  ")
               + why,
           vbCritical, QStringLiteral("Cirrodyn - ") + topic);
    return false;
}
