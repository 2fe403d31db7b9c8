#include "firmware/journaled_write.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "firmware/firmware_file.h"
#include "firmware/journal.h"
#include "firmware/journal_plan.h"
#include "text/text_utils.h"
#include "text/texts.h"

namespace tessolan {

namespace {

// Writes back what a failed unit replaced, last range first, and cuts what it added. A range that
// still holds its old bytes is not written again: the failing write may well have left it alone,
// and the same limit would refuse it once more.
void PutBack(FirmwareFile& file, const WriteUnit& unit, const std::vector<std::string>& before, std::size_t upTo,
             int64_t sizeBefore, const WriteHook& hook) {
    for (std::size_t k = upTo + 1; k-- > 0;) {
        if (before[k].empty()) continue;
        if (hook) hook(WriteStep::PutBack, k);
        if (file.ReadRaw(unit[k].Offset, static_cast<int32_t>(before[k].size())) != before[k])
            file.WriteRaw(unit[k].Offset, before[k]);
    }
    if (file.Size() > sizeBefore) file.Truncate(sizeBefore);
}

// Whether any two ranges share a byte. Without that, nothing written earlier in the action touches
// a range, and its bytes before its unit are the journal's old bytes.
bool AnyOverlap(const std::vector<JournalRange>& ranges) {
    std::vector<std::pair<int64_t, int64_t>> spans;
    spans.reserve(ranges.size());
    for (const JournalRange& range : ranges)
        spans.emplace_back(range.Offset, int64_t{range.Offset} + static_cast<int64_t>(range.New.size()));
    std::sort(spans.begin(), spans.end());
    int64_t end = 0;
    for (const auto& [from, to] : spans) {
        if (from < end) return true;
        end = std::max(end, to);
    }
    return false;
}

JournalError SizeChanged(const std::filesystem::path& journal, int64_t expected, int64_t found) {
    return JournalFailure(JournalStep::SizeChanged, journal,
                          std::to_string(expected) + " bytes expected, " + std::to_string(found) + " found");
}

}  // namespace

std::string UnitFailureText(const UnitResult& result) {
    switch (result.Outcome) {
    case UnitOutcome::Written: return {};
    case UnitOutcome::PastEnd:
        return std::string(texts::kPastEndBefore) + HexDigits(static_cast<uint64_t>(result.Offset)) +
               std::string(texts::kPastEndMiddle) + std::to_string(result.FileSize) + std::string(texts::kPastEndAfter);
    case UnitOutcome::Failed: return result.Failure;
    case UnitOutcome::NotPutBack:
        return std::string(texts::kPutBackFailedBefore) + result.Failure + "). " +
               std::string(texts::kRestoredNextOpen);
    case UnitOutcome::NotAttempted:
        return std::string(texts::kNotAttempted) + " " + std::string(texts::kRestoredNextOpen);
    }
    return {};
}

UnitError::UnitError(UnitResult result) : TessolanError(UnitFailureText(result)), m_result(std::move(result)) {}

std::vector<UnitResult> WriteJournaled(FirmwareFile& file, const std::filesystem::path& firmwarePath,
                                       const std::vector<WriteUnit>& units, const WriteHook& hook,
                                       const CommitStep& commit, const PrepareStep& prepare) {
    JournalPlan plan = PlanJournaled(file, units);
    std::vector<UnitResult>& results = plan.Results;
    const Journal& journal = plan.Journal;
    const std::vector<std::size_t>& firstEntry = plan.FirstEntry;
    const auto size = static_cast<int64_t>(journal.FirmwareSize);
    if (journal.Ranges.empty()) return results;

    std::string journalBytes = SerializeJournal(journal);
    // The recovery would not believe a larger journal, so the action could never be undone.
    if (journalBytes.size() > JournalSizeLimit(size)) throw JournalFailure(JournalStep::TooLarge, {});
    if (prepare) prepare(journal);
    const std::filesystem::path journalPath = JournalPathFor(firmwarePath);
    uint64_t journalId = 0;
    JournalFile journalFile = JournalFile::CreateNew(journalPath, firmwarePath);
    try {
        journalFile.WriteAndFlush(journalBytes);
        // Only its id is needed from here on, and a journal can be twice the size of the firmware.
        journalId = JournalId(journalBytes);
        std::string().swap(journalBytes);
    } catch (const JournalError&) {
        // Nothing was written; a journal cut short would only be dropped by the next open anyway.
        try {
            journalFile.Remove();
        } catch (const JournalError&) {
        }
        throw;
    }

    const bool overlapping = AnyOverlap(journal.Ranges);
    std::size_t rangesWritten = 0;
    int64_t current = size;
    bool broken = false;
    for (std::size_t u = 0; u < units.size(); ++u) {
        UnitResult& result = results[u];
        if (result.Outcome == UnitOutcome::PastEnd) continue;
        if (broken) {
            result.Outcome = UnitOutcome::NotAttempted;
            continue;
        }
        const WriteUnit& unit = units[u];
        // Measured again: an earlier unit that was put back may have taken its extension with it.
        const int64_t sizeBefore = current;
        if (const WriteRange* refused = StartsPastEnd(unit, current)) {
            result = {UnitOutcome::PastEnd, refused->Offset, sizeBefore, {}};
            continue;
        }
        // What the unit replaces, for putting it back. Where ranges overlap, an earlier unit may have
        // changed them since the journal was read, so they are read again.
        std::vector<std::string> before;
        before.reserve(unit.size());
        std::size_t entry = firstEntry[u];
        for (const WriteRange& range : unit) {
            if (range.Bytes.empty()) {
                before.emplace_back();
            } else if (overlapping) {
                before.push_back(BytesBelowSize(file, range.Offset, range.Bytes.size(), sizeBefore));
                ++entry;
            } else {
                const int64_t inside = std::clamp<int64_t>(size - range.Offset, 0,
                                                           static_cast<int64_t>(range.Bytes.size()));
                before.push_back(journal.Ranges[entry++].Old.substr(0, static_cast<std::size_t>(inside)));
            }
        }

        std::size_t k = 0;
        int64_t expected = sizeBefore;
        bool cut = false;
        bool first = true;
        try {
            for (; k < unit.size(); ++k) {
                if (unit[k].Bytes.empty()) continue;
                if (hook) hook(WriteStep::Range, rangesWritten);
                // Our lock binds only this program: another one may have cut the file, and this write
                // would then grow it back over a hole. Looked at where that matters, not per range.
                const int64_t end = int64_t{unit[k].Offset} + static_cast<int64_t>(unit[k].Bytes.size());
                if ((first || end > expected) && file.Size() != expected) {
                    cut = true;
                    break;
                }
                first = false;
                file.WriteRaw(unit[k].Offset, unit[k].Bytes);
                expected = std::max(expected, end);
                ++rangesWritten;
            }
        } catch (const std::exception& e) {
            result.Failure = e.what();
            current = sizeBefore;
            try {
                PutBack(file, unit, before, std::min(k, unit.size() - 1), sizeBefore, hook);
                result.Outcome = UnitOutcome::Failed;
            } catch (const std::exception&) {
                result.Outcome = UnitOutcome::NotPutBack;
                broken = true;
            }
        }
        // Nothing more is written into a file another program is changing; the journal stays.
        if (cut) throw SizeChanged(journalPath, expected, file.Size());
    }
    // The journal stays: the next open puts back what the broken unit left half written.
    if (broken) return results;

    if (hook) hook(WriteStep::Commit, rangesWritten);
    file.Flush();
    // Cut and grown back to the same size by our later writes is caught above; this is the rest.
    if (const int64_t found = file.Size(); found != current) throw SizeChanged(journalPath, current, found);
    if (commit && rangesWritten > 0) {
        JournalCommit done{journalId, &results, {}};
        for (std::size_t u = 0; u < units.size(); ++u) {
            if (results[u].Outcome != UnitOutcome::Written) continue;
            std::vector<JournalRange> ranges = PlannedRanges(plan, units, u);
            std::move(ranges.begin(), ranges.end(), std::back_inserter(done.Written));
        }
        commit(file, done);
    }
    journalFile.Remove();
    return results;
}

}  // namespace tessolan
