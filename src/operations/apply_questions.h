#pragma once

#include <cstdint>
#include <string>

namespace tessolan {

// One question of an Apply (or a restore), with what it is about, for a front end that words it in
// its own language; Text is the window's wording (Windows-1251).
struct ApplyQuestion {
    enum class Kind {
        UndoData,               // the patch's undo data differ from the firmware
        IdentificationBytes,    // the patch writes over the bytes that recognise the firmware
        Conflict,               // the patch conflicts with another marked or installed one
        RestoreIdentification,  // a restore writes over the bytes that recognise the firmware
    };
    Kind About = Kind::UndoData;
    std::string Text{};
    int32_t PatchIndex = -1;      // the patch asked about; -1 for a restore
    std::string Title{};          // its title
    int64_t Offset = -1;          // IdentificationBytes, RestoreIdentification: the first byte written over
    std::string OtherTitle{};     // Conflict: the other patch's title
    bool OtherInstalled = false;  // Conflict: the other patch is installed (else marked)
};

// The questions of an Apply, asked before its first byte. The window answers with message boxes, the command line
// with its --force flag, tests with recorded answers. Texts are Windows-1251.
class ApplyQuestions {
public:
    virtual ~ApplyQuestions() = default;
    // Asks the question; by default through the method of its kind below, with its text.
    virtual bool Ask(const ApplyQuestion& question) {
        switch (question.About) {
        case ApplyQuestion::Kind::UndoData: return AskContinueInstall(question.Text);
        case ApplyQuestion::Kind::Conflict: return AskInstallConflicting(question.Text);
        case ApplyQuestion::Kind::IdentificationBytes:
        case ApplyQuestion::Kind::RestoreIdentification: break;
        }
        return AskOverwriteIdentification(question.Text);
    }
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
