#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "firmware/journal.h"
#include "operations/apply.h"
#include "operations/apply_questions.h"

namespace tessolan::test {

// A firmware of size bytes whose byte i is i mod 256.
std::string CountingBytes(std::size_t size);

TChangeRec Change(int32_t offset, std::string from, std::string to, std::string current = {});

// A patch with one data block holding the given changes.
TPatchRec PatchWith(std::string title, std::vector<TChangeRec> changes);

// An option of a data block: its title, offset, value names and values, and the bytes it holds now.
TOptionsType Option(std::string title, int32_t offset, std::vector<std::string> names, std::vector<std::string> values,
                    std::string current);

// Reads Current of every change of every block from the firmware, as the build does.
void ReadCurrents(const std::filesystem::path& firmware, TPatchRec& patch);

// Answers the undo-data question with a fixed answer and keeps every text it was given.
class RecordingQuestions : public ApplyQuestions {
public:
    explicit RecordingQuestions(bool answer = false) : m_answer(answer) {}
    bool AskContinueInstall(const std::string& text) override {
        Asked.push_back(text);
        return m_answer;
    }
    bool AskOverwriteIdentification(const std::string& text) override {
        Asked.push_back(text);
        return m_answer;
    }

    std::vector<std::string> Asked;
    std::vector<std::string> Reported;       // the failure reports of the Applies below
    std::vector<RecoveryReport> Recoveries;  // the recoveries they found, when worth telling

private:
    bool m_answer;
};

// One action on the firmware at path as the window runs it: opened exclusively, a leftover journal
// recovered (kept in questions.Recoveries when worth telling), Apply, closed. A firmware that cannot
// be opened fails every pending patch with its text (kept in Reported) and then throws.
std::vector<PatchApplyResult> Apply(Catalogue& catalogue, const std::filesystem::path& firmware,
                                    RecordingQuestions& questions, const ApplyOptions& options = {});

// The same for one patch's options (WriteOptions); returns the recovery.
RecoveryReport WriteOptions(Catalogue& catalogue, const std::filesystem::path& firmware, int32_t patchIndex,
                            const std::vector<std::string>& shown, const WriteHook& hook = {});

}  // namespace tessolan::test
