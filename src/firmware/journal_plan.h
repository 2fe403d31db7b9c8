#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "firmware/journal.h"
#include "firmware/journaled_write.h"

namespace tessolan {

class FirmwareFile;

// What WriteJournaled decides before its first byte. Results: PastEnd for a unit refused, Written
// for the others (what only the writing can tell is not known yet). Journal: the old and new bytes
// of every range of the accepted units, in write order (old bytes past the end of the file read as
// zero); FirstEntry[u]: where unit u's ranges start in it.
struct JournalPlan {
    std::vector<UnitResult> Results;
    tessolan::Journal Journal;
    std::vector<std::size_t> FirstEntry;
};

// The first range of the unit that would start past the end of a file of size bytes, the ranges
// before it extending the file; nullptr when none does. Grows size by the unit's ranges.
const WriteRange* StartsPastEnd(const WriteUnit& unit, int64_t& size);

// The bytes of [offset, offset + count) that lie below size; the rest does not exist yet.
std::string BytesBelowSize(FirmwareFile& file, int32_t offset, std::size_t count, int64_t size);

// Throws the JournalError of a firmware nothing is written into: one with more than one name (a
// change interrupted under one could not be undone from another, and every name changes with it),
// or a device, FIFO or folder, beside which no journal or history is made.
void CheckWritableFirmware(FirmwareFile& file);

// Plans the units against the firmware the caller holds open; reads, never writes.
JournalPlan PlanJournaled(FirmwareFile& file, const std::vector<WriteUnit>& units);

// The journal ranges of unit u of the plan (none for a refused unit).
std::vector<JournalRange> PlannedRanges(const JournalPlan& plan, const std::vector<WriteUnit>& units, std::size_t u);

// The new bytes of a plan by where they land, so that a read of the file as the plan would leave
// it looks only at the ranges it meets.
class PlanOverlay {
public:
    explicit PlanOverlay(const JournalPlan& plan);

    // Whether any planned range writes a byte of [offset, offset + count).
    bool Touches(int64_t offset, int64_t count) const;
    // The size the file would have once the plan were written.
    int64_t GrownSize() const noexcept { return m_grown; }
    int64_t Size() const noexcept { return static_cast<int64_t>(m_journal.FirmwareSize); }
    bool Empty() const noexcept { return m_journal.Ranges.empty(); }
    // Writes the planned bytes over bytes, read at offset, in write order: later ranges win.
    void Apply(int64_t offset, std::string& bytes) const;

private:
    // The indexes of the ranges that meet [offset, end), in write order.
    std::vector<std::size_t> Meeting(int64_t offset, int64_t end) const;

    const tessolan::Journal& m_journal;
    std::vector<std::size_t> m_byStart;  // range indexes by offset
    std::vector<int64_t> m_maxEnd;       // the greatest end among m_byStart[0..i]
    int64_t m_grown = 0;
};

// count bytes at offset as the file would hold them once the plan were written, as upper-case hex
// byte text; failures as FirmwareFile::ReadRaw's (code 100 past the end the plan would leave).
std::string ReadHexAfterPlan(FirmwareFile& file, const PlanOverlay& plan, int32_t offset, int32_t count);

}  // namespace tessolan
