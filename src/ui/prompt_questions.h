/*
 * Turns each question into the same yes/no box over one parent widget, so the three differ only in
 * their text, and the user's answer is returned unchanged.
 */
#pragma once

#include <QWidget>
#include <string>

#include "session/views.h"
#include "ui_text.h"
#include "user_prompts.h"

namespace tessolan {

// Apply's questions, answered through the window's message boxes.
class PromptQuestions : public ApplyQuestions {
public:
    // Neither argument is owned; both must outlive this object.
    PromptQuestions(UserPrompts& prompts, QWidget* parent) : m_prompts(prompts), m_parent(parent) {}
    bool AskContinueInstall(const std::string& text) override { return m_prompts.AskYesNo(m_parent, Ui(text)); }
    bool AskOverwriteIdentification(const std::string& text) override { return m_prompts.AskYesNo(m_parent, Ui(text)); }
    bool AskInstallConflicting(const std::string& text) override { return m_prompts.AskYesNo(m_parent, Ui(text)); }

private:
    UserPrompts& m_prompts;
    QWidget* m_parent;
};

}  // namespace tessolan
