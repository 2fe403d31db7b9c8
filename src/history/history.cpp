/*
 * Serialises and checks the history of writes into a firmware, and works out from it what the
 * firmware should hold and how to take it back to an earlier state. The history is a header
 * followed by records numbered from 1, each framed by a length and a checksum, so that a reader
 * can step from frame to frame and tell a cut-off append from damage. A finished journal becomes a
 * record of the bytes that changed. Records added to a RecordedState in rising order fold into one
 * byte map, which is compared with the open firmware to find a disagreement or to build the ranges
 * of a restore.
 */
#include "history/history.h"

#include <algorithm>
#include <cstdio>

#include "base/little_endian.h"
#include "firmware/firmware_file.h"
#include "firmware/journal.h"

namespace tessolan {

namespace {

constexpr std::string_view kMagic("TSLHIST\x1A", 8);
constexpr uint32_t kFormatVersion = 2;
// A firmware's name is a short text of a definition file; anything longer is no header of ours.
constexpr uint32_t kMaxFirmwareName = 4096;
constexpr std::size_t kRecordFrame = 4 + 8;  // the length before the body, the checksum after it
// The firmware is compared with what the history says in pieces of this size.
constexpr int64_t kReadPiece = int64_t{1} << 20;

void PutText(std::string& out, std::string_view text) {
    PutU32(out, static_cast<uint32_t>(text.size()));
    out += text;
}

// Reads the fields in the order SerializeRecord writes them and stops at the first that is cut
// short or out of range, leaving the record half filled. Patches, ranges and Bytes are added to
// what is there, so the record must come in fresh. Without keepRanges the ranges are checked and
// counted but not stored.
bool ParseBody(std::string_view body, HistoryRecord& record, bool keepRanges) {
    ByteReader in(body);
    uint8_t action = 0;
    uint32_t patches = 0;
    uint32_t ranges = 0;
    if (!in.U64(record.Number) || !in.I64(record.Time) || !in.U64(record.JournalId) || !in.U8(action) ||
        !in.I64(record.RestoredTo) || !in.U64(record.SizeAfter) || !in.Text(record.ProgramVersion) || !in.U32(patches))
        return false;
    // Checked before the cast, so that no number outside the known actions becomes a
    // HistoryAction.
    if (action < static_cast<uint8_t>(HistoryAction::Install) || action > static_cast<uint8_t>(HistoryAction::Apply))
        return false;
    record.Action = static_cast<HistoryAction>(action);
    // Each patch takes at least 13 bytes: a count larger than the body can hold is damage.
    if (patches > in.Left() / 13) return false;
    // The 13 bytes are one for the change and four for the length of each of three texts. The
    // check above also keeps a damaged count from reserving a huge amount of memory.
    record.Patches.reserve(patches);
    for (uint32_t i = 0; i < patches; ++i) {
        HistoryPatch& patch = record.Patches.emplace_back();
        uint8_t change = 0;
        if (!in.U8(change) || change < static_cast<uint8_t>(HistoryChange::Install) ||
            change > static_cast<uint8_t>(HistoryChange::Options) || !in.Text(patch.Id) || !in.Text(patch.Title) ||
            !in.Text(patch.Version))
            return false;
        patch.Change = static_cast<HistoryChange>(change);
    }
    // A range takes at least 8 bytes, its offset and its length.
    if (!in.U32(ranges) || ranges > in.Left() / 8) return false;
    std::string skipped;
    for (uint32_t i = 0; i < ranges; ++i) {
        uint32_t offset = 0;
        uint32_t length = 0;
        // One length serves both sides, so twice that many bytes must be left; the reads below
        // therefore need no check of their own. The last byte may lie at INT32_MAX at most: offset
        // 2147483647 passes with length 1 and fails with length 2.
        if (!in.U32(offset) || !in.U32(length) || offset > INT32_MAX || length > in.Left() / 2 ||
            uint64_t{offset} + length > uint64_t{INT32_MAX} + 1)
            return false;
        record.Bytes += length;
        if (keepRanges) {
            HistoryRange& range = record.Ranges.emplace_back();
            range.Offset = static_cast<int32_t>(offset);
            in.Bytes(length, range.Before);
            in.Bytes(length, range.After);
        } else {
            // Read only to move past both sides.
            in.Bytes(length, skipped);
            in.Bytes(length, skipped);
        }
    }
    // Bytes left over after the last range mean that the body is not what its counts say.
    return in.Left() == 0;
}

// Reads the history in large pieces, so that walking many small records costs few reads.
class BufferedSource {
public:
    // The size is taken once, so whatever is appended later is not seen by this walk.
    explicit BufferedSource(HistorySource& source) : m_source(source), m_size(source.Size()) {}
    uint64_t Size() const noexcept { return m_size; }
    // count bytes from offset, or false when the file ends first.
    bool Get(uint64_t offset, std::size_t count, std::string& out) {
        // Written as a subtraction so that a huge count cannot wrap the sum; the first test keeps
        // the subtraction itself from wrapping.
        if (offset > m_size || count > m_size - offset) return false;
        // A request larger than the buffer goes straight to the source and leaves the buffered
        // piece as it was.
        if (count > kPiece) {
            m_source.Read(offset, count, out);
            return true;
        }
        // A miss loads a new piece that begins at the wanted offset, which suits a walk forwards:
        // with records of 100 bytes, one read serves about ten thousand of them.
        if (offset < m_start || offset + count > m_start + m_buffer.size()) {
            m_start = offset;
            m_source.Read(offset, static_cast<std::size_t>(std::min<uint64_t>(kPiece, m_size - offset)), m_buffer);
        }
        out.assign(m_buffer, static_cast<std::size_t>(offset - m_start), count);
        return true;
    }

private:
    static constexpr std::size_t kPiece = std::size_t{1} << 20;
    HistorySource& m_source;
    uint64_t m_size;
    uint64_t m_start = 0;
    std::string m_buffer;
};

uint32_t U32At(std::string_view bytes) {
    uint32_t value = 0;
    ByteReader(bytes).U32(value);
    return value;
}

// The header: Foreign for another magic or version, Torn when the file ends inside it (an empty
// file is a history not begun: Complete with no header).
HistoryWalk ReadHeader(BufferedSource& in) {
    HistoryWalk walk;
    const uint64_t size = in.Size();
    if (size == 0) return walk;
    std::string bytes;
    // The 8 bytes of the magic and the 4 of the version, which do not depend on the firmware's
    // name.
    const std::string start = HistoryHeader("").substr(0, 12);
    // Compares as much of the fixed start as the file has. A file of 5 bytes that equal the first
    // 5 of the magic is a header cut short; any other 5 bytes belong to something else.
    const auto shortHeader = [&](std::size_t have) {
        in.Get(0, have, bytes);
        walk.State = std::string_view(start).substr(0, bytes.size()) == bytes.substr(0, std::min<std::size_t>(12, have))
                         ? HistoryParse::Torn
                         : HistoryParse::Foreign;
        return walk;
    };
    // The fixed part is 16 bytes: magic 8, version 4, length of the name 4.
    if (size < 16) return shortHeader(static_cast<std::size_t>(size));
    in.Get(0, 16, bytes);
    if (std::string_view(bytes).substr(0, 12) != start) {
        walk.State = HistoryParse::Foreign;
        return walk;
    }
    const uint32_t nameLength = U32At(std::string_view(bytes).substr(12));
    // Tested before the name is read, so that an absurd length counts as Foreign and not as a name
    // cut short.
    if (nameLength > kMaxFirmwareName) {
        walk.State = HistoryParse::Foreign;
        return walk;
    }
    if (!in.Get(16, nameLength, walk.Firmware)) {
        walk.State = HistoryParse::Torn;
        return walk;
    }
    walk.HasHeader = true;
    // The first record starts right after the name: at 21 for a name of 5 bytes.
    walk.Valid = 16 + uint64_t{nameLength};
    return walk;
}

// The record at pos when its frame is whole: its bytes (length, body, checksum) in whole.
bool RecordAt(BufferedSource& in, uint64_t pos, std::string& whole) {
    std::string length;
    if (!in.Get(pos, 4, length)) return false;
    // The frame is 12 bytes more than the body, so whole always has the 12 bytes CheckRecord takes
    // for granted.
    return in.Get(pos, kRecordFrame + U32At(length), whole);
}

// Whether the record's checksum holds and its fields parse; the record then holds them.
bool CheckRecord(std::string_view whole, HistoryRecord& record, bool keepRanges) {
    // The checksum covers the length as well as the body, so a changed length is noticed too;
    // ParseBody then gets the body without the length.
    const std::string_view framed = whole.substr(0, whole.size() - 8);
    uint64_t checksum = 0;
    ByteReader(whole.substr(framed.size())).U64(checksum);
    return Fnv1a64(framed) == checksum && ParseBody(framed.substr(4), record, keepRanges);
}

// The firmware's bytes of [offset, offset + count) below its size.
std::string ReadBelowSize(FirmwareFile& file, int64_t offset, int64_t count, int64_t size) {
    if (offset >= size) return {};
    return file.ReadRaw(static_cast<int32_t>(offset), static_cast<int32_t>(std::min(count, size - offset)));
}

// Calls each(offset, present, wanted) for every piece of every run, present being the firmware's
// bytes there (shorter than wanted where the firmware ends).
template <typename Each>
void CompareRuns(FirmwareFile& file, const RecordedState& state, Each each) {
    const int64_t size = file.Size();
    state.ForEachRun([&](int64_t offset, std::string_view bytes) {
        // A run of 2.5 MiB reaches the callback as pieces of 1, 1 and 0.5 MiB. A difference that
        // crosses such a border is seen in two parts, which RestorePlan joins again.
        for (int64_t done = 0; done < static_cast<int64_t>(bytes.size()); done += kReadPiece) {
            const int64_t count = std::min<int64_t>(kReadPiece, static_cast<int64_t>(bytes.size()) - done);
            const std::string present = ReadBelowSize(file, offset + done, count, size);
            each(offset + done, std::string_view(present),
                 bytes.substr(static_cast<std::size_t>(done), static_cast<std::size_t>(count)));
        }
    });
}

}  // namespace

uint64_t HistoryRecord::BytesChanged() const noexcept {
    // A record parsed without its ranges has only the count that ParseBody added up.
    if (Ranges.empty()) return Bytes;
    uint64_t count = 0;
    for (const HistoryRange& range : Ranges) count += range.Before.size();
    return count;
}

std::filesystem::path HistoryPathFor(const std::filesystem::path& firmwarePath) {
    return BesideFirmware(firmwarePath, "-history");
}

uint64_t HistorySizeLimit(int64_t firmwareSize) noexcept {
    // Sixteen times the firmware plus 64 MiB, a negative size counting as 0: a firmware of 8 MiB
    // may have a history of 192 MiB.
    return 16 * static_cast<uint64_t>(std::max<int64_t>(firmwareSize, 0)) + (uint64_t{64} << 20);
}

std::string_view ActionName(HistoryAction action) noexcept {
    switch (action) {
    case HistoryAction::Install: return "install";
    case HistoryAction::Remove: return "remove";
    case HistoryAction::Options: return "options";
    case HistoryAction::SetApply: return "set-apply";
    case HistoryAction::Restore: return "restore";
    case HistoryAction::Apply: return "apply";
    }
    return "install";
}

std::string_view ChangeName(HistoryChange change) noexcept {
    switch (change) {
    case HistoryChange::Install: return "installed";
    case HistoryChange::Remove: return "removed";
    case HistoryChange::Options: return "options";
    }
    return "installed";
}

std::string UtcTimeText(int64_t secondsSinceEpoch) {
    // Days to a civil date (proleptic Gregorian), so that no time zone or C library is asked.
    const int64_t days = (secondsSinceEpoch >= 0 ? secondsSinceEpoch : secondsSinceEpoch - 86399) / 86400;
    const int64_t secondOfDay = secondsSinceEpoch - days * 86400;
    // Counts days from 0000-03-01 instead of 1970-01-01. With years that begin in March, the leap
    // day comes last and does not shift the months before it.
    const int64_t z = days + 719468;
    // An era is 400 years, or 146097 days, after which the calendar repeats; this division is
    // rounded down as well.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    // Takes out the leap days before dividing by 365. For 1970-01-01, z is 719468, the era 4, the
    // day of the era 135080 and the year of the era 369.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // The month counted from March as 0. In the same example the day of the year is 306, which
    // gives mp 10, day 1 and month 1.
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March year before, so they get one year more: 369 + 4 *
    // 400 + 1 is 1970.
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[128];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                  static_cast<long long>(secondOfDay % 60));
    return text;
}

std::string HistoryHeader(std::string_view firmware) {
    std::string out(kMagic);
    PutU32(out, kFormatVersion);
    PutText(out, firmware);
    return out;
}

std::string SerializeRecord(const HistoryRecord& record) {
    // Written in place behind a length filled in last: a record can be as large as the firmware.
    std::string out(4, '\0');
    // An estimate to avoid copying a large record as it grows: the 128 stands for the fixed fields
    // and the texts, and longer texts only cost another allocation.
    out.reserve(4 + 128 + 2 * record.BytesChanged() + 8 * record.Ranges.size() + 8);
    // The order and widths from here on are the format ParseBody reads, so a change must be made
    // in both.
    PutU64(out, record.Number);
    PutU64(out, static_cast<uint64_t>(record.Time));
    PutU64(out, record.JournalId);
    out += static_cast<char>(record.Action);
    PutU64(out, static_cast<uint64_t>(record.RestoredTo));
    PutU64(out, record.SizeAfter);
    PutText(out, record.ProgramVersion);
    PutU32(out, static_cast<uint32_t>(record.Patches.size()));
    for (const HistoryPatch& patch : record.Patches) {
        out += static_cast<char>(patch.Change);
        PutText(out, patch.Id);
        PutText(out, patch.Title);
        PutText(out, patch.Version);
    }
    PutU32(out, static_cast<uint32_t>(record.Ranges.size()));
    for (const HistoryRange& range : record.Ranges) {
        PutU32(out, static_cast<uint32_t>(range.Offset));
        // Only the length of Before is stored. After must be just as long, or the reader would
        // split the two sides in the wrong place.
        PutU32(out, static_cast<uint32_t>(range.Before.size()));
        out += range.Before;
        out += range.After;
    }
    std::string length;
    // Counts the body alone, without these 4 bytes and the checksum. It must be in place before
    // the next checksum line, as the checksum covers it.
    PutU32(length, static_cast<uint32_t>(out.size() - 4));
    out.replace(0, 4, length);
    PutU64(out, Fnv1a64(out));
    return out;
}

// Checks each record in full before the visitor gets it. A walk that ends Torn or Foreign has
// already handed over the good records before that point, and Valid is where the last of them
// ends.
HistoryWalk WalkHistory(HistorySource& source, const RecordVisitor& each) {
    BufferedSource in(source);
    HistoryWalk walk = ReadHeader(in);
    if (!walk.HasHeader) return walk;
    uint64_t pos = walk.Valid;
    std::string whole;
    while (pos < in.Size()) {
        HistoryRecord record;
        if (!RecordAt(in, pos, whole)) {
            walk.State = HistoryParse::Torn;
            return walk;
        }
        const uint64_t end = pos + whole.size();
        // The ranges are kept only when there is a visitor to see them.
        if (!CheckRecord(whole, record, static_cast<bool>(each))) {
            // Only the last append can have been cut short; a bad record before others is damage.
            walk.State = end == in.Size() ? HistoryParse::Torn : HistoryParse::Foreign;
            return walk;
        }
        // Numbers run from 1 without a gap, so a record that is missing or repeated shows here
        // even when its checksum holds.
        if (record.Number != walk.Records + 1) {
            walk.State = HistoryParse::Foreign;
            return walk;
        }
        if (each) each(record);
        ++walk.Records;
        walk.LastStart = pos;
        walk.LastNumber = record.Number;
        walk.LastJournalId = record.JournalId;
        walk.LastSize = record.SizeAfter;
        pos = end;
        walk.Valid = pos;
    }
    return walk;
}

// Steps over the records by their lengths and checks only the last whole one, which is much
// cheaper than WalkHistory; damage inside an earlier body goes unnoticed as long as the lengths
// still lead to a sound last record.
HistoryWalk ScanHistory(HistorySource& source) {
    BufferedSource in(source);
    HistoryWalk walk = ReadHeader(in);
    if (!walk.HasHeader) return walk;
    uint64_t pos = walk.Valid;
    uint64_t last = 0;
    uint64_t count = 0;
    std::string length;
    while (pos < in.Size()) {
        // An incomplete frame at the end does not spoil those before it: three whole records and
        // half a fourth give Torn, with Records 3 and Valid at the end of the third.
        if (!in.Get(pos, 4, length) || in.Size() - pos < kRecordFrame + U32At(length)) {
            walk.State = HistoryParse::Torn;
            break;
        }
        last = pos;
        ++count;
        pos += kRecordFrame + U32At(length);
    }
    // With no whole frame, Valid still marks the end of the header.
    if (count == 0) return walk;
    // The last whole frame: believed only with its checksum and its number, else it is a torn
    // append (at the end of the file) or damage.
    std::string whole;
    HistoryRecord record;
    in.Get(last, static_cast<std::size_t>(pos - last), whole);
    const bool sound = CheckRecord(whole, record, false);
    if (!sound || record.Number != count) {
        // A cut append explains one bad frame at the very end and nothing else. A sound record
        // with the wrong number, or a bad frame with a torn one behind it, is therefore damage.
        if (sound || walk.State == HistoryParse::Torn) {
            walk.State = HistoryParse::Foreign;
            return walk;
        }
        // What the cut needs is the end of the record before it: walked whole, as this is rare.
        HistoryWalk before = WalkHistory(source);
        // The full walk must find exactly the records before the bad one. If the fifth of five
        // frames fails, the walk gives 4, and 4 + 1 is 5, so the result is Torn with Valid at the
        // end of the fourth; fewer records mean damage further up.
        before.State = before.State == HistoryParse::Foreign || before.Records + 1 != count ? HistoryParse::Foreign
                                                                                            : HistoryParse::Torn;
        return before;
    }
    walk.Records = count;
    walk.Valid = pos;
    walk.LastStart = last;
    walk.LastNumber = record.Number;
    walk.LastJournalId = record.JournalId;
    walk.LastSize = record.SizeAfter;
    return walk;
}

// Joins the written ranges into spans, replays each span in write order and records only the bytes
// that end up different. Number, Time, SizeAfter and the patches are not set here.
HistoryRecord RecordOfWrite(const JournalCommit& commit, HistoryAction action) {
    HistoryRecord record;
    record.JournalId = commit.JournalId;
    record.Action = action;
    const std::vector<JournalRange>& written = commit.Written;
    std::vector<std::size_t> byStart;
    for (std::size_t i = 0; i < written.size(); ++i)
        if (!written[i].New.empty()) byStart.push_back(i);
    std::stable_sort(byStart.begin(), byStart.end(),
                     [&](std::size_t a, std::size_t b) { return written[a].Offset < written[b].Offset; });
    for (std::size_t i = 0; i < byStart.size();) {
        // A span of ranges that share bytes; every old byte is the firmware's before the action.
        const int64_t start = written[byStart[i]].Offset;
        int64_t end = start;
        std::size_t j = i;
        // Ranges that merely touch are joined too: [0, 10) and [10, 14) make the span [0, 14),
        // while one that starts at 20 begins the next span.
        for (; j < byStart.size() && written[byStart[j]].Offset <= end; ++j)
            end = std::max(end,
                           int64_t{written[byStart[j]].Offset} + static_cast<int64_t>(written[byStart[j]].New.size()));
        std::vector<std::size_t> inWriteOrder(byStart.begin() + static_cast<std::ptrdiff_t>(i),
                                              byStart.begin() + static_cast<std::ptrdiff_t>(j));
        // The indexes follow the order of writing, so sorting them lets a later range overwrite an
        // earlier one in after, as it did in the file.
        std::sort(inWriteOrder.begin(), inWriteOrder.end());
        // These zeros are only a filling: each byte of the span lies in at least one of its ranges
        // and is set below.
        std::string before(static_cast<std::size_t>(end - start), '\0');
        std::string after(before.size(), '\0');
        for (const std::size_t k : inWriteOrder) {
            const auto at = static_cast<std::size_t>(written[k].Offset - start);
            before.replace(at, written[k].Old.size(), written[k].Old);
            after.replace(at, written[k].New.size(), written[k].New);
        }
        // Only what changed, in runs joined over short unchanged gaps.
        for (std::size_t k = 0; k < after.size();) {
            if (before[k] == after[k]) {
                ++k;
                continue;
            }
            std::size_t last = k;
            // last is the latest byte that differs, and the search goes on while the distance to
            // it is at most kHistoryJoinGap. Two changes are thus joined over at most
            // kHistoryJoinGap - 1 unchanged bytes, which the record then holds on both sides.
            for (std::size_t m = k + 1; m < after.size() && m - last <= kHistoryJoinGap; ++m)
                if (before[m] != after[m]) last = m;
            record.Ranges.push_back({static_cast<int32_t>(start + static_cast<int64_t>(k)),
                                     before.substr(k, last + 1 - k), after.substr(k, last + 1 - k)});
            k = last + 1;
        }
        i = j;
    }
    record.Bytes = record.BytesChanged();
    return record;
}

RecordedState::RecordedState(Keep keep, uint64_t after) : m_keep(keep), m_after(after) {}
RecordedState::~RecordedState() = default;
RecordedState::RecordedState(RecordedState&&) noexcept = default;
RecordedState& RecordedState::operator=(RecordedState&&) noexcept = default;

// Records must be added in rising order of number, since the rule is first come or last come. If a
// byte went from 1 to 2 in record 1 and from 2 to 3 in record 2, NewestAfter keeps 3 and
// OldestBefore keeps 1.
void RecordedState::Add(const HistoryRecord& record) {
    if (record.Number <= m_after) return;
    const bool newest = m_keep == Keep::NewestAfter;
    for (const HistoryRange& range : record.Ranges) {
        const std::string& side = newest ? range.After : range.Before;
        for (std::size_t k = 0; k < side.size(); ++k) {
            const auto offset = static_cast<uint64_t>(range.Offset) + k;
            const auto page = static_cast<std::size_t>(offset >> kPageBits);
            // Pages are made only where a record touches them, so a few scattered changes in a
            // large firmware take little memory.
            if (page >= m_pages.size()) m_pages.resize(page + 1);
            if (!m_pages[page]) m_pages[page] = std::make_unique<Page>();
            Page& p = *m_pages[page];
            const auto at = static_cast<std::size_t>(offset & ((uint64_t{1} << kPageBits) - 1));
            // One bit for each byte of the page tells a recorded zero from a byte no record
            // mentions.
            uint64_t& word = p.Set[at / 64];
            const uint64_t bit = uint64_t{1} << (at % 64);
            if (word & bit) {
                if (!newest) continue;  // the oldest Before stays
            } else {
                word |= bit;
                // Counts distinct bytes; one that several records touch is counted once.
                ++m_count;
            }
            p.Bytes[at] = side[k];
        }
    }
}

// Hands out the recorded bytes in rising order of offset, in runs as long as possible: a run goes
// on across the border of two pages. The view points into a buffer that is reused, so it holds
// only during the call.
void RecordedState::ForEachRun(const std::function<void(int64_t, std::string_view)>& each) const {
    std::string run;
    int64_t runStart = -1;
    const auto flush = [&] {
        if (!run.empty()) each(runStart, run);
        run.clear();
    };
    for (std::size_t page = 0; page < m_pages.size(); ++page) {
        if (!m_pages[page]) {
            flush();
            continue;
        }
        const Page& p = *m_pages[page];
        for (std::size_t at = 0; at < p.Bytes.size(); ++at) {
            if (!(p.Set[at / 64] & (uint64_t{1} << (at % 64)))) {
                flush();
                continue;
            }
            const int64_t offset = static_cast<int64_t>((uint64_t{page} << kPageBits) + at);
            if (run.empty()) runStart = offset;
            run += p.Bytes[at];
        }
    }
    flush();
}

std::optional<int64_t> FirstDisagreement(FirmwareFile& file, const RecordedState& newest,
                                         std::optional<uint64_t> lastSize) {
    std::optional<int64_t> first;
    const int64_t size = file.Size();
    // Where the sizes differ, the two part at the end of the shorter one: 100 recorded and 120
    // found gives 100. A byte that differs earlier, say at 40, still replaces it below.
    if (lastSize && static_cast<int64_t>(*lastSize) != size) first = std::min(static_cast<int64_t>(*lastSize), size);
    CompareRuns(file, newest, [&](int64_t offset, std::string_view present, std::string_view wanted) {
        // Pieces come in rising order, so one that starts at or after the known place cannot hold
        // an earlier one.
        if (first && *first <= offset) return;
        for (std::size_t k = 0; k < wanted.size(); ++k) {
            // A recorded byte past the end of the file counts as a disagreement too.
            if (k < present.size() && present[k] == wanted[k]) continue;
            const int64_t at = offset + static_cast<int64_t>(k);
            if (!first || at < *first) first = at;
            return;
        }
    });
    return first;
}

std::vector<JournalRange> RestorePlan(FirmwareFile& file, const RecordedState& oldest) {
    std::vector<JournalRange> plan;
    int64_t lastEnd = -1;  // where the last range ends: the next one close after it continues it
    CompareRuns(file, oldest, [&](int64_t offset, std::string_view present, std::string_view wanted) {
        // Goes only as far as the firmware reaches, so recorded bytes past its end are left out
        // and the plan never makes the file longer.
        for (std::size_t k = 0; k < present.size();) {
            if (present[k] == wanted[k]) {
                ++k;
                continue;
            }
            const int64_t at = offset + static_cast<int64_t>(k);
            // The same limit as in RecordOfWrite, here counted in unchanged bytes: with lastEnd
            // 110 and the next difference at 113, the gap is 3. It is read from the file because
            // it may lie in an earlier piece or outside the recorded bytes.
            if (!plan.empty() && at > lastEnd && at - lastEnd < static_cast<int64_t>(kHistoryJoinGap)) {
                // A short unchanged gap is written over with its own bytes, as a record joins it:
                // fewer, longer ranges cost less than many small ones all the way through the write.
                const std::string gap = file.ReadRaw(static_cast<int32_t>(lastEnd), static_cast<int32_t>(at - lastEnd));
                plan.back().Old += gap;
                plan.back().New += gap;
                lastEnd = at;
            }
            // lastEnd equals at after a joined gap, or when a difference runs on from the piece
            // before; the last range then simply grows.
            if (plan.empty() || lastEnd != at) {
                JournalRange& range = plan.emplace_back();
                range.Offset = static_cast<int32_t>(at);
            }
            JournalRange& range = plan.back();
            for (; k < present.size() && present[k] != wanted[k]; ++k) {
                range.Old += present[k];
                range.New += wanted[k];
            }
            lastEnd = offset + static_cast<int64_t>(k);
        }
    });
    return plan;
}

std::optional<int64_t> FirstDisagreement(FirmwareFile& file, const std::vector<HistoryRecord>& records,
                                         uint64_t after) {
    RecordedState newest(RecordedState::Keep::NewestAfter, after);
    for (const HistoryRecord& record : records) newest.Add(record);
    // No size is given, so only the recorded bytes are compared.
    return FirstDisagreement(file, newest, std::nullopt);
}

std::vector<JournalRange> RestorePlan(FirmwareFile& file, const std::vector<HistoryRecord>& records, uint64_t to) {
    // Only records numbered above to are folded in; putting back their oldest bytes undoes them
    // and leaves record to as the latest state.
    RecordedState oldest(RecordedState::Keep::OldestBefore, to);
    for (const HistoryRecord& record : records) oldest.Add(record);
    return RestorePlan(file, oldest);
}

}  // namespace tessolan
