#pragma once

#include <string>

namespace tessolan {

// The questions and reports of an Apply. The window answers with message boxes, the command line
// with its --force flag, tests with recorded answers. Texts are Windows-1251.
class ApplyQuestions {
public:
    virtual ~ApplyQuestions() = default;
    // Warning with Yes and No before installing a patch whose undo data differ from the firmware;
    // true (Yes) writes the patch, false skips it.
    virtual bool AskContinueInstall(const std::string& text) = 0;
    // Error with OK after a patch could not be written.
    virtual void ReportFailure(const std::string& text) = 0;
};

}  // namespace tessolan
