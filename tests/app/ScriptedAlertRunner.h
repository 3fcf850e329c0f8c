#pragma once

#include "app/Alerts.h"

#include <QList>

/// Stands in for the message boxes while it lives: records every alert asked for and answers
/// with the scripted answers in order (then with the first button, box unticked).
class ScriptedAlertRunner : public AlertRunner
{
public:
    explicit ScriptedAlertRunner(QList<AlertAnswer> answers = {})
        : m_answers(std::move(answers))
    {
        AlertRunner::setCurrent(this);
    }
    ~ScriptedAlertRunner() override { AlertRunner::setCurrent(nullptr); }

    AlertAnswer run(const AlertRequest &request) override
    {
        requests << request;
        return m_answers.isEmpty() ? AlertAnswer {} : m_answers.takeFirst();
    }

    QList<AlertRequest> requests;

private:
    QList<AlertAnswer> m_answers;
};
