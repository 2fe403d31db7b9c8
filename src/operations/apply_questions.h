#pragma once

#include <string>

namespace tessolan {

// The questions of an Apply, asked before its first byte. The window answers with message boxes, the command line
// with its --force flag, tests with recorded answers. Texts are Windows-1251.
class ApplyQuestions {
public:
    virtual ~ApplyQuestions() = default;
    // Warning with Yes and No before installing a patch whose undo data differ from the firmware;
    // true (Yes) writes the patch, false skips it.
    virtual bool AskContinueInstall(const std::string& text) = 0;
    // Warning with Yes and No before a patch writes other bytes over those that recognise the
    // firmware (afterwards the firmware is no longer recognised); true (Yes) writes the patch.
    virtual bool AskOverwriteIdentification(const std::string& text) = 0;
    // Warning with Yes and No before installing a patch that conflicts with another marked or an
    // installed one (asked only when ApplyOptions::Conflicts is given); true (Yes) installs it.
    virtual bool AskInstallConflicting(const std::string& /*text*/) { return true; }
};

}  // namespace tessolan
