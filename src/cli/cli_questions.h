#pragma once

#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "cli_context.h"
#include "session/views.h"

namespace tessolan::cli {

// The question in the run's language, on one line, without the answer.
std::string QuestionText(const ApplyQuestion& question);
// The answer as the command line gives it: "Yes (--force)" or "No (use --force to answer Yes)".
std::string AnswerText(bool yes);

// The questions answered by --force, printed so the user sees what was decided.
class CliQuestions : public ApplyQuestions {
public:
    // quiet: the answers are not printed (a dry run reports them with its plan).
    CliQuestions(bool force, bool quiet) : m_force(force), m_quiet(quiet) {}
    bool Ask(const ApplyQuestion& question) override {
        m_asked.emplace_back(question, m_force);
        if (!m_quiet) std::cout << QuestionText(question) << ' ' << AnswerText(m_force) << '\n';
        return m_force;
    }
    // Every question comes through Ask.
    bool AskContinueInstall(const std::string& /*text*/) override { return m_force; }
    bool AskOverwriteIdentification(const std::string& /*text*/) override { return m_force; }

    // The questions asked so far, in order, with the answers given.
    const std::vector<std::pair<ApplyQuestion, bool>>& Asked() const noexcept { return m_asked; }

private:
    bool m_force;
    bool m_quiet;
    std::vector<std::pair<ApplyQuestion, bool>> m_asked;
};

}  // namespace tessolan::cli
