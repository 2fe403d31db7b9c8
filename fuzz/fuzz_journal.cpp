// The undo journal: parsing any bytes, and recovering a firmware with them. The input is taken as
// it is and also sealed with its checksum, so that inputs reach the ranges behind the checksum.
// A complete journal must serialize back to the same bytes (an older format version to the same
// journal); a recovery must leave the firmware untouched unless it rolls back, and a rollback must
// put back exactly the old bytes of the ranges and the old size, and nothing else. A journal whose
// ranges leave a hole past the old size was never written by us and must not be applied.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "firmware/firmware_file.h"
#include "firmware/journal.h"
#include "fuzz_support.h"

namespace {

using namespace tessolan::fuzz;

// Large enough for interesting overlaps, small enough to write once per input.
constexpr uint64_t kLargestFirmware = 1 << 16;

std::string Sealed(std::string_view body) {
    std::string bytes(body);
    uint64_t checksum = tessolan::Fnv1a64(body);
    for (int i = 0; i < 8; ++i, checksum >>= 8) bytes.push_back(static_cast<char>(checksum & 0xFF));
    return bytes;
}

char Pattern(std::size_t position) {
    return static_cast<char>(position * 7 + 3);
}

// The firmware as the interrupted action left it: the old size in pattern bytes, every range's new
// bytes written over it in order (extending it where a range runs past the end).
std::string Interrupted(const tessolan::Journal& journal) {
    std::string firmware(journal.FirmwareSize, '\0');
    for (std::size_t p = 0; p < firmware.size(); ++p) firmware[p] = Pattern(p);
    for (const tessolan::JournalRange& range : journal.Ranges) {
        const std::size_t end = static_cast<std::size_t>(range.Offset) + range.New.size();
        if (end > firmware.size()) firmware.resize(end, '\0');
        firmware.replace(static_cast<std::size_t>(range.Offset), range.New.size(), range.New);
    }
    return firmware;
}

// What a rollback must leave: the old size, and at each position the old byte of the first range
// covering it (the ranges are put back last first), else the byte that was there.
std::string RolledBack(const tessolan::Journal& journal, const std::string& interrupted) {
    std::string expected = interrupted.substr(0, journal.FirmwareSize);
    for (auto it = journal.Ranges.rbegin(); it != journal.Ranges.rend(); ++it) {
        const auto offset = static_cast<std::size_t>(it->Offset);
        if (offset >= expected.size()) continue;
        const std::size_t count = std::min(it->Old.size(), expected.size() - offset);
        expected.replace(offset, count, it->Old.substr(0, count));
    }
    return expected;
}

// Whether the ranges cover everything from the old size to their end without a hole, as a write
// that never starts past the end leaves them.
bool Contiguous(const tessolan::Journal& journal) {
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    for (const tessolan::JournalRange& range : journal.Ranges)
        if (!range.New.empty())
            spans.emplace_back(static_cast<uint64_t>(range.Offset), range.Offset + range.New.size());
    std::sort(spans.begin(), spans.end());
    uint64_t covered = journal.FirmwareSize;
    for (const auto& [from, to] : spans) {
        if (to <= journal.FirmwareSize) continue;
        if (from > covered) return false;
        covered = std::max(covered, to);
    }
    return true;
}

// journal: the parsed complete journal, rewritten with the firmware file's identity so that the
// recovery believes it belongs there (a version 1 journal has none and is kept as it is).
void Recover(const FuzzFolder& folder, std::string_view journalBytes, const std::string& firmware,
             const std::string* expectedRollback, const tessolan::Journal* journal = nullptr) {
    const auto path = folder / "firmware.cla";
    WriteBytes(path, firmware);
    std::string bound;
    if (journal && journal->Firmware) {
        tessolan::Journal own = *journal;
        own.Firmware = tessolan::FirmwareFile::Open(path).Identity();
        bound = tessolan::SerializeJournal(own);
        journalBytes = bound;
    }
    WriteBytes(tessolan::JournalPathFor(path), journalBytes);
    tessolan::RecoveryReport report;
    try {
        auto file = tessolan::FirmwareFile::Open(path);
        report = tessolan::RecoverFirmware(file, path);
        file.Close();
    } catch (const std::exception&) {
        return;  // a failure to read or write is reported to the user; nothing to check here
    }
    const std::string after = ReadBytes(path);
    if (expectedRollback) {
        // The firmware holds nothing but what the action wrote: it must be rolled back (or found
        // already as it was, with nothing to write).
        Check(report.Outcome == tessolan::RecoveryOutcome::RolledBack ||
                  (report.Outcome == tessolan::RecoveryOutcome::Dropped && firmware == *expectedRollback),
              "a complete journal was not rolled back");
        Check(after == *expectedRollback, "the rollback did not put back exactly the old bytes and size");
    } else if (report.Outcome == tessolan::RecoveryOutcome::RolledBack) {
        Fail("a journal that is not complete was rolled back");
    } else if (report.Outcome != tessolan::RecoveryOutcome::RollbackFailed) {
        Check(after == firmware, "the firmware changed without a rollback");
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path(), ec))
        if (entry.path() != path) std::filesystem::remove(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    static const FuzzFolder folder;

    for (const std::string& bytes : {std::string(input), Sealed(input)}) {
        tessolan::Journal journal;
        const tessolan::JournalParse parse = tessolan::ParseJournal(bytes, journal);
        if (parse != tessolan::JournalParse::Complete) {
            Recover(folder, bytes, std::string(64, '\x5A'), nullptr);
            continue;
        }
        const std::string again = tessolan::SerializeJournal(journal);
        if (journal.Firmware) {
            Check(again == bytes, "a complete journal does not serialize back to itself");
        } else {
            tessolan::Journal reparsed;
            Check(tessolan::ParseJournal(again, reparsed) == tessolan::JournalParse::Complete &&
                      reparsed.FirmwareSize == journal.FirmwareSize && reparsed.Ranges.size() == journal.Ranges.size(),
                  "an older journal does not serialize to the same journal");
        }
        uint64_t end = journal.FirmwareSize;
        for (const tessolan::JournalRange& range : journal.Ranges) {
            Check(range.Offset >= 0 && range.Old.size() == range.New.size(), "a range is malformed");
            end = std::max<uint64_t>(end, static_cast<uint64_t>(range.Offset) + range.New.size());
        }
        if (end > kLargestFirmware) continue;
        const std::string interrupted = Interrupted(journal);
        const std::string expected = RolledBack(journal, interrupted);
        Recover(folder, bytes, interrupted, Contiguous(journal) ? &expected : nullptr, &journal);
    }
    return 0;
}
