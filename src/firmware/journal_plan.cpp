/*
 * Works out, without writing, what a batch of write units would do to the open firmware, and
 * answers reads as if that batch were already on disk. Planning walks the units in order with a
 * running file size, refuses a unit that would leave a hole, collects the new bytes of the others
 * and fills in their old bytes from one batched read. The overlay then sorts the planned ranges by
 * offset, so that a read is patched with just the ranges it meets. It refers to the plan's journal
 * without copying it, so the plan must outlive the overlay and stay unchanged.
 */
#include "firmware/journal_plan.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "firmware/firmware_file.h"
#include "firmware/hex_bytes.h"
#include "text/errors.h"

namespace tessolan {

namespace {

// Summed in 64 bits: an offset near INT32_MAX plus a length would overflow int32_t.
int64_t End(const WriteRange& range) {
    return int64_t{range.Offset} + static_cast<int64_t>(range.Bytes.size());
}

// Fills each journal range's old bytes, those past the end of the file as zero.
class OldBytes : public FirmwareRangeSink {
public:
    explicit OldBytes(std::vector<JournalRange>& ranges) : m_ranges(ranges) {}

    void OnBytes(std::size_t index, std::string_view bytes) override {
        // The index is the position in the list given to ReadRanges, which PlanJournaled fills in
        // step with the journal's ranges.
        JournalRange& range = m_ranges[index];
        range.Old.assign(bytes);
        // Old and New must be equally long. With a file of 100 bytes, a range of 8 bytes at 96
        // reads 4 bytes and gets 4 zeros.
        range.Old.resize(range.New.size(), '\0');
    }

    void OnFailure(std::size_t index, int code) override {
        // The lowest index wins, whatever order the failures are reported in.
        if (!m_failure || index < m_failure->first) m_failure.emplace(index, code);
    }

    // The failure reading the ranges one by one in order would have met first.
    void ThrowFirstFailure() const {
        if (m_failure) throw InOutError(m_failure->second);
    }

private:
    std::vector<JournalRange>& m_ranges;
    std::optional<std::pair<std::size_t, int>> m_failure;
};

}  // namespace

const WriteRange* StartsPastEnd(const WriteUnit& unit, int64_t& size) {
    // The growth is kept aside and stored only when the whole unit passes, so a refused unit
    // leaves size as it was. From size 100, ranges of 4 bytes at 100 and 104 pass and give 108; a
    // second range at 105 would be refused.
    int64_t grown = size;
    for (const WriteRange& range : unit) {
        // An empty range writes nothing, so its offset is not checked and cannot refuse the unit.
        if (range.Bytes.empty()) continue;
        if (range.Offset > grown) return &range;
        grown = std::max(grown, End(range));
    }
    size = grown;
    return nullptr;
}

std::string BytesBelowSize(FirmwareFile& file, int32_t offset, std::size_t count, int64_t size) {
    if (offset >= size) return {};
    const auto inside = std::min<int64_t>(static_cast<int64_t>(count), size - offset);
    return file.ReadRaw(offset, static_cast<int32_t>(inside));
}

void CheckWritableFirmware(FirmwareFile& file) {
    const FileIdentity identity = file.Identity();
    // The user may not know that the other names (a backup made with links, say) change with it.
    if (identity.Links > 1) throw JournalFailure(JournalStep::HardLinks, {}, std::to_string(identity.Links));
    if (!identity.Regular) throw JournalFailure(JournalStep::NotAFile, {});
}

JournalPlan PlanJournaled(FirmwareFile& file, const std::vector<WriteUnit>& units) {
    JournalPlan plan;
    plan.Results.resize(units.size());
    plan.FirstEntry.assign(units.size(), 0);
    const int64_t size = file.Size();
    plan.Journal.FirmwareSize = static_cast<uint64_t>(size);
    // The old bytes are the part of each range below the size; they are read in one pass.
    std::vector<FirmwareRange> inside;
    int64_t planned = size;
    for (std::size_t u = 0; u < units.size(); ++u) {
        const int64_t sizeBefore = planned;
        // Only accepted units move planned on, so the units after a refused one are measured as if
        // it were not there.
        if (const WriteRange* refused = StartsPastEnd(units[u], planned)) {
            plan.Results[u] = {UnitOutcome::PastEnd, refused->Offset, sizeBefore, {}};
            continue;
        }
        plan.FirstEntry[u] = plan.Journal.Ranges.size();
        for (const WriteRange& range : units[u]) {
            if (range.Bytes.empty()) continue;
            JournalRange& entry = plan.Journal.Ranges.emplace_back();
            entry.Offset = range.Offset;
            entry.New = range.Bytes;
            // Measured against the size on disk, not the planned one: bytes an earlier unit would
            // add cannot be read yet. A range wholly past the end is still listed, with count 0,
            // to keep the indexes of inside and the journal equal.
            const int64_t count = range.Offset >= size ? 0
                                                       : std::min<int64_t>(static_cast<int64_t>(range.Bytes.size()),
                                                                           size - range.Offset);
            inside.push_back({range.Offset, static_cast<int32_t>(count)});
        }
    }
    OldBytes old(plan.Journal.Ranges);
    ReadRanges(file, inside, old);
    old.ThrowFirstFailure();
    // With nothing to write, the firmware is not checked, so even one with several names can be
    // planned.
    if (!plan.Journal.Ranges.empty()) {
        CheckWritableFirmware(file);
        plan.Journal.Firmware = file.Identity();
    }
    return plan;
}

std::vector<JournalRange> PlannedRanges(const JournalPlan& plan, const std::vector<WriteUnit>& units, std::size_t u) {
    std::vector<JournalRange> ranges;
    if (plan.Results[u].Outcome == UnitOutcome::PastEnd) return ranges;
    // Empty ranges got no journal entry, so entry moves on only for the others, just as in
    // PlanJournaled.
    std::size_t entry = plan.FirstEntry[u];
    for (const WriteRange& range : units[u])
        if (!range.Bytes.empty()) ranges.push_back(plan.Journal.Ranges[entry++]);
    return ranges;
}

PlanOverlay::PlanOverlay(const JournalPlan& plan) : m_journal(plan.Journal) {
    const std::vector<JournalRange>& ranges = m_journal.Ranges;
    const auto end = [&](std::size_t i) {
        return int64_t{ranges[i].Offset} + static_cast<int64_t>(ranges[i].New.size());
    };
    m_byStart.resize(ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) m_byStart[i] = i;
    std::stable_sort(m_byStart.begin(), m_byStart.end(),
                     [&](std::size_t a, std::size_t b) { return ranges[a].Offset < ranges[b].Offset; });
    m_maxEnd.resize(ranges.size());
    m_grown = Size();
    for (std::size_t k = 0; k < m_byStart.size(); ++k) {
        // A running maximum, because a long early range can reach past later ones: [0, 100) and
        // [10, 20) give 100 and 100, so a search at 50 still gets back to the first.
        m_maxEnd[k] = std::max(k ? m_maxEnd[k - 1] : 0, end(m_byStart[k]));
        m_grown = std::max(m_grown, end(m_byStart[k]));
    }
}

std::vector<std::size_t> PlanOverlay::Meeting(int64_t offset, int64_t end) const {
    const std::vector<JournalRange>& ranges = m_journal.Ranges;
    std::vector<std::size_t> meeting;
    // Ranges that start before end, walked back while one of them may still reach past offset.
    auto k = static_cast<std::size_t>(
        std::lower_bound(m_byStart.begin(), m_byStart.end(), end,
                         [&](std::size_t i, int64_t at) { return ranges[i].Offset < at; }) -
        m_byStart.begin());
    // k is already lowered when m_maxEnd is looked at. The maxima never fall as k rises, so the
    // first one at or below offset ends the search for all ranges before it too.
    while (k-- > 0 && m_maxEnd[k] > offset) {
        const JournalRange& range = ranges[m_byStart[k]];
        if (int64_t{range.Offset} + static_cast<int64_t>(range.New.size()) > offset) meeting.push_back(m_byStart[k]);
    }
    // Back from offset order to write order, on which Apply relies to let later ranges win.
    std::sort(meeting.begin(), meeting.end());
    return meeting;
}

bool PlanOverlay::Touches(int64_t offset, int64_t count) const {
    return count > 0 && !Meeting(offset, offset + count).empty();
}

void PlanOverlay::Apply(int64_t offset, std::string& bytes) const {
    const int64_t end = offset + static_cast<int64_t>(bytes.size());
    for (const std::size_t i : Meeting(offset, end)) {
        const JournalRange& range = m_journal.Ranges[i];
        const int64_t from = std::max<int64_t>(range.Offset, offset);
        const int64_t to = std::min<int64_t>(int64_t{range.Offset} + static_cast<int64_t>(range.New.size()), end);
        for (int64_t p = from; p < to; ++p)
            bytes[static_cast<std::size_t>(p - offset)] = range.New[static_cast<std::size_t>(p - range.Offset)];
    }
}

std::string ReadHexAfterPlan(FirmwareFile& file, const PlanOverlay& plan, int32_t offset, int32_t count) {
    if (plan.Empty()) return ReadHexBytes(file, offset, count);
    const int64_t size = plan.Size();
    std::string bytes;
    if (count <= 0 || int64_t{offset} + count <= size) {
        bytes = file.ReadRaw(offset, count);
    } else {
        file.ReadRaw(offset, 0);  // the start is checked as a real read checks it
        if (int64_t{offset} + count > plan.GrownSize()) throw InOutError(kErrReadBeyondEnd);
        bytes = BytesBelowSize(file, offset, static_cast<std::size_t>(count), size);
        // With size 100 and grown size 108, 8 bytes at 98 are 2 read and 6 zeros. Accepted units
        // leave no hole past the old end, so Apply overwrites each of these zeros.
        bytes.resize(static_cast<std::size_t>(count), '\0');
    }
    plan.Apply(offset, bytes);
    return EncodeHexBytes(bytes);
}

}  // namespace tessolan
