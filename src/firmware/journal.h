#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/firmware_file.h"
#include "firmware/journal_file.h"

namespace tessolan {

// The undo journal of one action that writes a firmware, kept beside it as NAME-journal while the
// action runs (fw.cla -> fw.cla-journal). It is written and flushed before the first byte of the
// firmware changes and removed once the firmware is flushed; a journal found on the next open means
// the action did not finish, and its old bytes are put back.
//
// Format, integers little-endian:
//   8 bytes  magic "TSLJRNL\x1A"
//   u32      format version, 2
//   u32      number of ranges N
//   u64      firmware size before the action
//   u64, u64 the firmware's identity: volume, file index (FileIdentity)
//   N times: u32 offset, u32 length L, L old bytes, L new bytes
//   u64      FNV-1a 64 of every byte before it
// Version 1, written by earlier releases, lacks the identity. Ranges are in write order and may
// overlap. Old bytes are the firmware's bytes before the action (zero where the range lies past its
// end then); the size restores a firmware that was extended. The journal lives beside the file that
// links lead to, and the identity keeps it from ever being applied to another file of that name.
struct JournalRange {
    int32_t Offset = 0;
    std::string Old;
    std::string New;  // same length as Old
};

struct Journal {
    uint64_t FirmwareSize = 0;
    std::optional<FileIdentity> Firmware;  // none in a version 1 journal
    std::vector<JournalRange> Ranges;
};

// NAME-journal beside the file the path leads to once every link is followed, so that the firmware
// reached through a link and through its own name has one journal.
std::filesystem::path JournalPathFor(const std::filesystem::path& firmwarePath);
// The name of firmwarePath, followed through every link, with suffix appended: where the files kept
// beside a firmware (its journal, its history) live.
std::filesystem::path BesideFirmware(const std::filesystem::path& firmwarePath, std::string_view suffix);

// The largest journal a firmware of size bytes can have; anything larger beside it is no journal
// of ours and is never read whole. Generous enough for ranges that overlap (a set that removes one
// patch and installs another over the same bytes) and for the headers of many small ranges.
uint64_t JournalSizeLimit(int64_t firmwareSize) noexcept;

std::string SerializeJournal(const Journal& journal);

// What a journal file's bytes are: a complete journal, an unfinished one (cut short or with a wrong
// checksum: the crash came while it was written, so the firmware was never touched), or no journal
// of ours at all (another magic or version).
enum class JournalParse { Complete, Unfinished, Foreign };
JournalParse ParseJournal(std::string_view bytes, Journal& journal);

// FNV-1a 64 of the bytes.
uint64_t Fnv1a64(std::string_view bytes, uint64_t hash = 14695981039346656037ull);

// What names one journal to the records kept beside the firmware (its history): the checksum that
// ends its bytes, the same for the journal as written and as found again.
uint64_t JournalId(std::string_view serialized);

// What the recovery found beside a firmware and did about it.
enum class RecoveryOutcome {
    NoJournal,
    Dropped,         // the journal deleted: it was unfinished, or the firmware already held every old byte;
                     // either way nothing was written back
    RolledBack,      // the interrupted action was undone
    KeptChanged,     // the firmware was changed by something else since: journal not applied, kept
    KeptUntrusted,   // not a journal of ours, or one others could have written: not applied, kept
    RollbackFailed,  // the old bytes could not be put back; the journal stays for the next open
};

struct RecoveryReport {
    RecoveryOutcome Outcome = RecoveryOutcome::NoJournal;
    std::filesystem::path Journal;
    std::filesystem::path KeptAs;   // Kept*: the journal's new name (empty when it could not be renamed)
    Distrust Why = Distrust::None;  // KeptUntrusted: why
    std::string Failure;            // RollbackFailed: the failure's text
    // Whether the user is to be told (everything but NoJournal): a journal is never removed silently.
    bool WorthTelling() const noexcept;
};

// Looks for a journal beside the firmware that the caller holds open (and so locked) as file, and
// rolls back an interrupted action: the old bytes are written, the firmware cut to its old size and
// flushed, the journal removed. The firmware is left as it was when the journal does not belong to
// this file's last action: another file's identity, a size the action cannot have left, or any byte
// (below the old size or past it) that the action cannot have written. Throws InOutError only when
// the journal is there but cannot be read at all.
// undone, when given, is called with the journal's id once the firmware holds the old bytes again
// (rolled back, or found so) and before the journal is removed, so that what was kept with the
// write (its history record) goes with it; what it throws leaves the journal for the next open.
using UndoneStep = std::function<void(uint64_t journalId)>;
RecoveryReport RecoverFirmware(FirmwareFile& file, const std::filesystem::path& firmwarePath,
                               const UndoneStep& undone = {});

// Why a journal or a history is not believed, as the window says it (Windows-1251), to follow
// "... because ".
enum class Distrusted { Journal, History };
std::string_view DistrustText(Distrust why, Distrusted file);

// The report as the window says it (Windows-1251); empty when there is nothing to say.
std::string RecoveryText(const RecoveryReport& report);

}  // namespace tessolan
