#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "firmware/journal.h"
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
    void ReportFailure(const std::string& text) override { Reported.push_back(text); }
    void ReportRecovery(const RecoveryReport& report) override { Recoveries.push_back(report); }

    std::vector<std::string> Asked;
    std::vector<std::string> Reported;
    std::vector<RecoveryReport> Recoveries;

private:
    bool m_answer;
};

}  // namespace tessolan::test
