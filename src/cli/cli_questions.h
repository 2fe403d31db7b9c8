#pragma once

#include <iostream>
#include <string>

#include "cli_context.h"
#include "operations/apply_questions.h"

namespace tessolan::cli {

// The questions answered by --force, printed so the user sees what was decided.
class CliQuestions : public ApplyQuestions {
public:
    // quiet: the answers are not printed (a dry run reports them with its plan).
    CliQuestions(bool force, bool quiet) : m_force(force), m_quiet(quiet) {}
    bool AskContinueInstall(const std::string& text) override { return Answer(text); }
    bool AskOverwriteIdentification(const std::string& text) override { return Answer(text); }

private:
    bool Answer(const std::string& text) const {
        if (m_quiet) return m_force;
        std::string shown = Out(text);
        for (auto pos = shown.find("\r\n"); pos != std::string::npos; pos = shown.find("\r\n", pos))
            shown.erase(pos, 1);
        std::cout << shown << (m_force ? " Yes (--force)\n" : " No (use --force to answer Yes)\n");
        return m_force;
    }
    bool m_force;
    bool m_quiet;
};

}  // namespace tessolan::cli
