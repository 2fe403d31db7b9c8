/*
 * Keeps the record needed to undo an interrupted firmware change and applies it. SerializeJournal
 * writes the old and new bytes of each range under a closing checksum, and ParseJournal takes them
 * back or tells why it cannot. RecoverFirmware inspects the file beside the firmware, parses it,
 * compares identity, size and present bytes, and only then rolls back and removes the journal. An
 * unfinished journal is deleted, and one that does not fit is renamed aside. The remaining
 * functions word failures and outcomes for the user.
 */
#include "firmware/journal.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "firmware/firmware_file.h"
#include "text/path_text.h"
#include "text/texts.h"

namespace tessolan {

namespace {

constexpr std::string_view kMagic("TSLJRNL\x1A", 8);
constexpr uint32_t kFormatVersion = 2;
// Still accepted by ParseJournal but not written any more. Such a journal has no Firmware value,
// so RecoverFirmware skips its comparison of file identities.
constexpr uint32_t kFormatWithoutIdentity = 1;

// One past the last byte, in 64 bits because a range may end at 2147483648, which int32_t cannot
// hold. New gives the length for both copies; Old must be just as long.
int64_t RangeEnd(const JournalRange& range) {
    return int64_t{range.Offset} + static_cast<int64_t>(range.New.size());
}

// Every byte of the firmware that a range covers must hold a value the action could have left
// there: the old byte or the new byte of a range that covers it (ranges overlap, and a patch whose
// write failed was put back). Past the old size, where the firmware is about to be cut, every byte
// must moreover be covered by a range. Anything else was written by someone else.
bool FirmwareHoldsOnlyJournalBytes(FirmwareFile& file, const Journal& journal, int64_t size) {
    const auto oldSize = static_cast<int64_t>(journal.FirmwareSize);
    const int64_t limit = size;
    // Ranges by offset with the greatest end so far, to find every range covering a byte.
    std::vector<std::size_t> order(journal.Ranges.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return journal.Ranges[a].Offset < journal.Ranges[b].Offset; });
    // maxEnd[k] is the greatest end among the first k + 1 ranges in offset order, so it never
    // falls as k grows.
    std::vector<int64_t> maxEnd(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        maxEnd[i] = std::max(i ? maxEnd[i - 1] : 0, RangeEnd(journal.Ranges[order[i]]));
    const auto anyRangeAllows = [&](int64_t position, char byte) {
        // Finds the first range that starts after position and walks back from there. The walk
        // stops when maxEnd[k] shows that no range at or before k reaches the byte. With ranges
        // 0-5 and 10-20 (ends excluded), maxEnd is 5 and 20, so position 25 stops at once, while
        // position 12 looks at the second range.
        auto it = std::upper_bound(order.begin(), order.end(), position,
                                   [&](int64_t p, std::size_t i) { return p < journal.Ranges[i].Offset; });
        for (auto k = static_cast<std::size_t>(it - order.begin()); k-- > 0 && maxEnd[k] > position;) {
            const JournalRange& other = journal.Ranges[order[k]];
            // A short range can end before the byte while an earlier, longer one still covers it,
            // so the walk goes on.
            if (RangeEnd(other) <= position) continue;
            const auto at = static_cast<std::size_t>(position - other.Offset);
            if (other.Old[at] == byte || other.New[at] == byte) return true;
        }
        return false;
    };
    // The part past the old size, with no hole between the ranges that cover it.
    int64_t covered = oldSize;
    for (std::size_t k = 0; k < order.size() && covered < limit; ++k) {
        const JournalRange& range = journal.Ranges[order[k]];
        // Sorted by offset, a range starting past covered proves a hole. With an old size of 100
        // and a present size of 130, ranges 90-110 and 105-130 carry covered to 110 and then 130.
        // If the second started at 115, covered would stay at 110 and the check would fail.
        if (range.Offset > covered) break;
        covered = std::max(covered, RangeEnd(range));
    }
    if (covered < limit) return false;
    for (const JournalRange& range : journal.Ranges) {
        if (range.Offset >= limit) continue;
        // Clipped to the present size, because an interrupted change may not have reached the end
        // of the range and ReadRaw throws past the end of the file.
        const auto count = static_cast<int32_t>(std::min<int64_t>(RangeEnd(range), limit) - range.Offset);
        const std::string present = file.ReadRaw(range.Offset, count);
        for (std::size_t k = 0; k < present.size(); ++k) {
            // The range's own two values settle most bytes cheaply; the search through the other
            // ranges is needed where ranges overlap.
            if (present[k] == range.Old[k] || present[k] == range.New[k]) continue;
            if (!anyRangeAllows(range.Offset + static_cast<int64_t>(k), present[k])) return false;
        }
    }
    return true;
}

// Puts the old bytes back where they are not already, last range first, and cuts what the action
// added. Returns whether anything had to change.
bool RollBack(FirmwareFile& file, const Journal& journal, int64_t size) {
    const auto oldSize = static_cast<int64_t>(journal.FirmwareSize);
    bool changed = false;
    // The reverse order matters where ranges overlap. If the first range took a byte from 11 to 22
    // and the second from 22 to 33, going backwards writes 22 and then 11; going forwards would
    // end at 22.
    for (auto it = journal.Ranges.rbegin(); it != journal.Ranges.rend(); ++it) {
        if (it->Offset >= oldSize) continue;
        // Bytes past the old size are not restored, since the truncation below removes them. With
        // an old size of 100, range 90-110 puts back 10 bytes.
        const auto count = static_cast<std::size_t>(std::min(RangeEnd(*it), oldSize) - it->Offset);
        const std::string_view old = std::string_view(it->Old).substr(0, count);
        if (file.ReadRaw(it->Offset, static_cast<int32_t>(count)) == old) continue;
        file.WriteRaw(it->Offset, old);
        changed = true;
    }
    if (size > oldSize) {
        file.Truncate(oldSize);
        changed = true;
    }
    // The restored bytes must be on disk before the caller removes the journal; otherwise a power
    // cut could leave a half-restored firmware with nothing to repair it from.
    if (changed) file.Flush();
    return changed;
}

}  // namespace

uint64_t Fnv1a64(std::string_view bytes, uint64_t hash) {
    // The cast keeps bytes from 0x80 up from being sign-extended, which would flip the upper bits
    // of the hash where char is signed. Passing an earlier result as hash continues it, so text
    // can be hashed in pieces.
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

// The id is the checksum that SerializeJournal put in the last eight bytes, read back without
// being verified. Fewer than eight bytes give 0.
uint64_t JournalId(std::string_view serialized) {
    uint64_t id = 0;
    if (serialized.size() < 8) return id;
    ByteReader(serialized.substr(serialized.size() - 8)).U64(id);
    return id;
}

std::filesystem::path BesideFirmware(const std::filesystem::path& firmwarePath, std::string_view suffix) {
    std::error_code ec;
    // Links are resolved, so a firmware opened through a symbolic link gets the same journal as
    // one opened by its real path. If resolving fails, the path is used as given.
    std::filesystem::path beside = std::filesystem::canonical(firmwarePath, ec);
    if (ec) beside = firmwarePath;
    beside += suffix;
    return beside;
}

std::filesystem::path JournalPathFor(const std::filesystem::path& firmwarePath) {
    return BesideFirmware(firmwarePath, "-journal");
}

uint64_t JournalSizeLimit(int64_t firmwareSize) noexcept {
    // Four times the firmware plus 16 MiB: a 1 MiB firmware allows 20 MiB. A negative size counts
    // as 0.
    return 4 * static_cast<uint64_t>(std::max<int64_t>(firmwareSize, 0)) + (uint64_t{16} << 20);
}

std::string SerializeJournal(const Journal& journal) {
    // Magic, version, range count, firmware size, identity and checksum come to 48 bytes. A range
    // adds 8 bytes and both its copies, so one 10-byte range makes 76.
    std::size_t size = kMagic.size() + 4 + 4 + 8 + 16 + 8;
    for (const JournalRange& range : journal.Ranges) size += 8 + range.Old.size() + range.New.size();
    std::string out;
    out.reserve(size);
    out += kMagic;
    PutU32(out, kFormatVersion);
    PutU32(out, static_cast<uint32_t>(journal.Ranges.size()));
    PutU64(out, journal.FirmwareSize);
    const FileIdentity identity = journal.Firmware.value_or(FileIdentity{});
    PutU64(out, identity.Volume);
    PutU64(out, identity.Index);
    for (const JournalRange& range : journal.Ranges) {
        PutU32(out, static_cast<uint32_t>(range.Offset));
        // One length stands for both copies, so Old and New must be equally long or the reader
        // would split them in the wrong place.
        PutU32(out, static_cast<uint32_t>(range.New.size()));
        out += range.Old;
        out += range.New;
    }
    // The checksum covers everything before it, magic included, and therefore has to come last.
    PutU64(out, Fnv1a64(out));
    return out;
}

// journal is assigned only when the result is Complete; with the other results the caller's object
// stays as it was.
JournalParse ParseJournal(std::string_view bytes, Journal& journal) {
    // A journal cut short before its magic was complete is still ours, unfinished.
    if (bytes.size() < kMagic.size())
        return kMagic.substr(0, bytes.size()) == bytes ? JournalParse::Unfinished : JournalParse::Foreign;
    if (bytes.substr(0, kMagic.size()) != kMagic) return JournalParse::Foreign;
    // 32 bytes is the smallest journal of the older format: magic, version and count, firmware
    // size, checksum.
    if (bytes.size() < kMagic.size() + 8 + 8 + 8) return JournalParse::Unfinished;
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    ByteReader tail(bytes.substr(body.size()));
    uint64_t checksum = 0;
    tail.U64(checksum);
    // A wrong checksum counts as a write that was cut short, and RecoverFirmware then deletes the
    // journal without touching the firmware. That relies on the journal being complete on disk
    // before the first firmware byte is changed.
    if (Fnv1a64(body) != checksum) return JournalParse::Unfinished;

    ByteReader in(body.substr(kMagic.size()));
    uint32_t version = 0;
    uint32_t count = 0;
    Journal parsed;
    in.U32(version);
    if (version != kFormatVersion && version != kFormatWithoutIdentity) return JournalParse::Foreign;
    in.U32(count);
    in.U64(parsed.FirmwareSize);
    // Later code casts this size to int64_t, where a larger value would turn negative.
    if (parsed.FirmwareSize > uint64_t{INT64_MAX}) return JournalParse::Foreign;
    if (version == kFormatVersion) {
        FileIdentity identity;
        if (!in.U64(identity.Volume) || !in.U64(identity.Index)) return JournalParse::Foreign;
        parsed.Firmware = identity;
    }
    // A checksum that matches by chance must still not make us read or write outside the firmware.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        uint32_t length = 0;
        // Two copies of length bytes must still fit: with 18 bytes left, a length of 10 exceeds 9
        // and is refused before anything is allocated for it. The end may be at most 2147483648,
        // so the last byte still has an int32_t offset.
        if (!in.U32(offset) || !in.U32(length) || offset > INT32_MAX || length > in.Left() / 2 ||
            uint64_t{offset} + length > uint64_t{INT32_MAX} + 1)
            return JournalParse::Foreign;
        JournalRange& range = parsed.Ranges.emplace_back();
        range.Offset = static_cast<int32_t>(offset);
        in.Bytes(length, range.Old);
        in.Bytes(length, range.New);
    }
    if (in.Left() != 0) return JournalParse::Foreign;
    journal = std::move(parsed);
    return JournalParse::Complete;
}

bool RecoveryReport::WorthTelling() const noexcept {
    return Outcome != RecoveryOutcome::NoJournal;
}

RecoveryReport RecoverFirmware(FirmwareFile& file, const std::filesystem::path& firmwarePath,
                               const UndoneStep& undone) {
    RecoveryReport report;
    report.Journal = JournalPathFor(firmwarePath);
    const int64_t size = file.Size();
    const LeftoverJournal found = InspectJournal(report.Journal, firmwarePath, JournalSizeLimit(size));
    // Moves the journal out of the way so that it no longer has the name the next recovery looks
    // for. KeptAs stays empty when the rename fails, and RecoveryText then names the original
    // path.
    const auto keep = [&](RecoveryOutcome outcome, Distrust why) {
        report.Outcome = outcome;
        report.Why = why;
        report.KeptAs = KeepJournalAside(report.Journal);
        return report;
    };
    switch (found.Found) {
    case LeftoverJournal::State::None: return report;
    case LeftoverJournal::State::Untrusted: return keep(RecoveryOutcome::KeptUntrusted, found.Why);
    case LeftoverJournal::State::Trusted: break;
    }

    Journal journal;
    switch (ParseJournal(found.Bytes, journal)) {
    case JournalParse::Foreign: return keep(RecoveryOutcome::KeptUntrusted, Distrust::NotOurs);
    case JournalParse::Unfinished:
        RemoveJournal(report.Journal);
        report.Outcome = RecoveryOutcome::Dropped;
        return report;
    case JournalParse::Complete: break;
    }
    if (journal.Firmware && !journal.Firmware->SameFile(file.Identity()))
        return keep(RecoveryOutcome::KeptUntrusted, Distrust::OtherFile);

    int64_t largest = static_cast<int64_t>(journal.FirmwareSize);
    for (const JournalRange& range : journal.Ranges) largest = std::max(largest, RangeEnd(range));
    // An interrupted change can leave any size from the old one up to the furthest range end: with
    // 100 and 130, a size of 99 or 131 means that something else changed the file. The bytes are
    // read only after the size has passed.
    if (size < static_cast<int64_t>(journal.FirmwareSize) || size > largest ||
        !FirmwareHoldsOnlyJournalBytes(file, journal, size))
        return keep(RecoveryOutcome::KeptChanged, Distrust::None);

    bool changed = false;
    try {
        changed = RollBack(file, journal, size);
    } catch (const std::exception& e) {
        // The journal stays under its own name, so the next recovery can try again. Bytes already
        // put back are old bytes, which FirmwareHoldsOnlyJournalBytes accepts.
        report.Outcome = RecoveryOutcome::RollbackFailed;
        report.Failure = e.what();
        return report;
    }
    // Runs before the journal is removed. If the program stops between the two, the next recovery
    // calls it again with the same id, so the callback has to bear repetition.
    if (undone) undone(JournalId(found.Bytes));
    RemoveJournal(report.Journal);
    report.Outcome = changed ? RecoveryOutcome::RolledBack : RecoveryOutcome::Dropped;
    return report;
}

std::filesystem::path KeepJournalAside(const std::filesystem::path& path) {
    for (int n = 1; n < 1000; ++n) {
        std::filesystem::path kept = path;
        kept += n == 1 ? std::string(".kept") : ".kept-" + std::to_string(n);
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link also counts as a taken name.
        // Renaming onto an existing file could replace it. A status that cannot be read counts as
        // taken too.
        if (std::filesystem::symlink_status(kept, ec).type() != std::filesystem::file_type::not_found) continue;
        std::filesystem::rename(path, kept, ec);
        // A failed rename ends the search with an empty path; further names are tried only when a
        // name is taken.
        return ec ? std::filesystem::path() : kept;
    }
    return {};
}

// With an empty file the message is the reason alone; otherwise the path follows on a line of its
// own.
JournalError::JournalError(const std::string& reason, const std::filesystem::path& file, JournalStep step,
                           std::string detail)
    : FileError(file.empty() ? reason : reason + ":\n" + PathText(file), file.empty() ? std::string() : PathText(file),
                reason),
      m_step(step), m_detail(std::move(detail)) {}

JournalError JournalFailure(JournalStep step, const std::filesystem::path& path, const std::string& reason) {
    switch (step) {
    case JournalStep::InTheWay:
        return JournalError("Nothing was written: a file of the journal's name is in the way (a journal left by a "
                            "change that could not be undone, or a file of another program)",
                            path, step, reason);
    case JournalStep::Create: {
        // The folder is reported instead of the journal, because that is where creation failed. A
        // bare file name has no parent path, so "." stands for the current folder.
        const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
        return JournalError("Nothing was written: cannot create the journal in the folder (" + reason + ")", folder,
                            step, reason);
    }
    case JournalStep::Write:
        return JournalError("Nothing was written: cannot write the journal (" + reason + ")", path, step, reason);
    case JournalStep::Commit:
        return JournalError("Cannot remove the journal (" + reason +
                                "); the change will be undone the next time the firmware is opened",
                            path, step, reason);
    case JournalStep::NotAFile:
        return JournalError("Nothing was written: the firmware is not a plain file (a device, a FIFO or a folder), "
                            "beside which no journal or history is made; write to a copy of it instead.",
                            {}, step, reason);
    case JournalStep::HardLinks:
        // For this step reason is the number of names, placed in the middle of the sentence, and
        // not an error text.
        return JournalError("Nothing was written: the firmware file has " + reason +
                                " names (hard links). A change interrupted under one name could not be undone from "
                                "another, and every name would change with it; write to a copy of it instead.",
                            {}, step, reason);
    case JournalStep::TooLarge:
        return JournalError("Nothing was written: these changes overlap too much to be undone safely; apply them "
                            "in smaller steps.",
                            {}, step, reason);
    case JournalStep::SizeChanged:
        return JournalError("Another program changed the firmware's size while it was being written (" + reason +
                                "). The journal is kept beside it, and the next open undoes the change if the "
                                "firmware still allows it",
                            path, step, reason);
    case JournalStep::Remove: break;
    }
    return JournalError("Cannot remove the journal (" + reason + ")", path, step, reason);
}

std::string_view DistrustText(Distrust why, Distrusted file) {
    const bool history = file == Distrusted::History;
    switch (why) {
    case Distrust::Link: return texts::kDistrustLink;
    case Distrust::NotAFile: return texts::kDistrustNotAFile;
    case Distrust::OtherOwner: return texts::kDistrustOtherOwner;
    case Distrust::OthersMayWrite: return texts::kDistrustOthersMayWrite;
    case Distrust::OtherFile: return history ? texts::kDistrustNotOurHistory : texts::kDistrustOtherFile;
    case Distrust::TooLarge: return history ? texts::kDistrustTooLargeHistory : texts::kDistrustTooLarge;
    case Distrust::HardLinks: return texts::kDistrustHardLinks;
    case Distrust::OtherFirmware: return history ? texts::kDistrustOtherFirmware : texts::kDistrustNotOurs;
    case Distrust::None:
    case Distrust::NotOurs: break;
    }
    // Reached for None and NotOurs, which share the general wording for the kind of file.
    return history ? texts::kDistrustNotOurHistory : texts::kDistrustNotOurs;
}

std::string RecoveryText(const RecoveryReport& report) {
    const auto kept = [&] { return PathText(report.KeptAs.empty() ? report.Journal : report.KeptAs); };
    switch (report.Outcome) {
    case RecoveryOutcome::NoJournal: return {};
    case RecoveryOutcome::Dropped: return std::string(texts::kRecoveryDropped);
    case RecoveryOutcome::RolledBack: return std::string(texts::kRecoveryRolledBack);
    case RecoveryOutcome::KeptChanged: return std::string(texts::kRecoveryKeptChanged) + "\n" + kept();
    case RecoveryOutcome::KeptUntrusted: {
        return std::string(texts::kRecoveryKeptUntrusted) + std::string(DistrustText(report.Why, Distrusted::Journal)) +
               std::string(texts::kKeptForInspection) + "\n" + kept();
    }
    case RecoveryOutcome::RollbackFailed:
        // Closes a parenthesis that the text in kRecoveryFailedBefore has to open.
        return std::string(texts::kRecoveryFailedBefore) + report.Failure + "). " +
               std::string(texts::kRestoredNextOpen);
    }
    return {};
}

}  // namespace tessolan
