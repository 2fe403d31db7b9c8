#include "history/history.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "base/little_endian.h"
#include "firmware/firmware_file.h"
#include "firmware/journal.h"

namespace tessolan {

namespace {

constexpr std::string_view kMagic("TSLHIST\x1A", 8);
constexpr uint32_t kFormatVersion = 1;
constexpr std::size_t kHeaderSize = 12;
// An unchanged run shorter than a range's own header stays inside the range around it.
constexpr std::size_t kJoinGap = 8;

void PutText(std::string& out, std::string_view text) {
    PutU32(out, static_cast<uint32_t>(text.size()));
    out += text;
}

bool ParseBody(std::string_view body, HistoryRecord& record) {
    ByteReader in(body);
    uint8_t action = 0;
    uint32_t patches = 0;
    uint32_t ranges = 0;
    if (!in.U64(record.Number) || !in.I64(record.Time) || !in.U64(record.JournalId) || !in.U8(action) ||
        !in.I64(record.RestoredTo) || !in.Text(record.ProgramVersion) || !in.U32(patches))
        return false;
    if (action < 1 || action > 5) return false;
    record.Action = static_cast<HistoryAction>(action);
    for (uint32_t i = 0; i < patches; ++i) {
        HistoryPatch& patch = record.Patches.emplace_back();
        if (!in.Text(patch.Id) || !in.Text(patch.Title) || !in.Text(patch.Version)) return false;
    }
    if (!in.U32(ranges)) return false;
    for (uint32_t i = 0; i < ranges; ++i) {
        uint32_t offset = 0;
        uint32_t length = 0;
        if (!in.U32(offset) || !in.U32(length) || offset > INT32_MAX || length > in.Left() / 2 ||
            uint64_t{offset} + length > uint64_t{INT32_MAX} + 1)
            return false;
        HistoryRange& range = record.Ranges.emplace_back();
        range.Offset = static_cast<int32_t>(offset);
        in.Bytes(length, range.Before);
        in.Bytes(length, range.After);
    }
    return in.Left() == 0;
}

// One byte of a record: where, which record, and the byte it stands for.
struct RecordByte {
    int64_t Offset;
    uint64_t Number;
    char Byte;
};

// The bytes of the records after `after`, one per offset, sorted by offset: the newest record's
// After (newest) or the oldest record's Before (!newest).
std::vector<RecordByte> Paint(const std::vector<HistoryRecord>& records, uint64_t after, bool newest) {
    std::vector<RecordByte> bytes;
    for (const HistoryRecord& record : records) {
        if (record.Number <= after) continue;
        for (const HistoryRange& range : record.Ranges) {
            const std::string& side = newest ? range.After : range.Before;
            for (std::size_t k = 0; k < side.size(); ++k)
                bytes.push_back({int64_t{range.Offset} + static_cast<int64_t>(k), record.Number, side[k]});
        }
    }
    std::sort(bytes.begin(), bytes.end(), [&](const RecordByte& a, const RecordByte& b) {
        if (a.Offset != b.Offset) return a.Offset < b.Offset;
        return newest ? a.Number > b.Number : a.Number < b.Number;
    });
    bytes.erase(std::unique(bytes.begin(), bytes.end(),
                            [](const RecordByte& a, const RecordByte& b) { return a.Offset == b.Offset; }),
                bytes.end());
    return bytes;
}

// Calls each(first, last) for every run of bytes whose offsets follow one another.
template <typename Each>
void ForEachRun(const std::vector<RecordByte>& bytes, Each each) {
    for (std::size_t first = 0; first < bytes.size();) {
        std::size_t last = first;
        while (last + 1 < bytes.size() && bytes[last + 1].Offset == bytes[last].Offset + 1) ++last;
        each(first, last);
        first = last + 1;
    }
}

// The firmware's bytes of [offset, offset + count) below its size.
std::string ReadBelowSize(FirmwareFile& file, int64_t offset, int64_t count, int64_t size) {
    if (offset >= size) return {};
    return file.ReadRaw(static_cast<int32_t>(offset), static_cast<int32_t>(std::min(count, size - offset)));
}

}  // namespace

uint64_t HistoryRecord::BytesChanged() const noexcept {
    uint64_t count = 0;
    for (const HistoryRange& range : Ranges) count += range.Before.size();
    return count;
}

std::filesystem::path HistoryPathFor(const std::filesystem::path& firmwarePath) {
    return BesideFirmware(firmwarePath, "-history");
}

uint64_t HistorySizeLimit(int64_t firmwareSize) noexcept {
    return 16 * static_cast<uint64_t>(std::max<int64_t>(firmwareSize, 0)) + (uint64_t{64} << 20);
}

std::string_view ActionName(HistoryAction action) noexcept {
    switch (action) {
    case HistoryAction::Install: return "install";
    case HistoryAction::Remove: return "remove";
    case HistoryAction::Options: return "options";
    case HistoryAction::SetApply: return "set-apply";
    case HistoryAction::Restore: return "restore";
    }
    return "install";
}

std::string UtcTimeText(int64_t secondsSinceEpoch) {
    // Days to a civil date (proleptic Gregorian), so that no time zone or C library is asked.
    const int64_t days = (secondsSinceEpoch >= 0 ? secondsSinceEpoch : secondsSinceEpoch - 86399) / 86400;
    const int64_t secondOfDay = secondsSinceEpoch - days * 86400;
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[128];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                  static_cast<long long>(secondOfDay % 60));
    return text;
}

std::string HistoryHeader() {
    std::string out(kMagic);
    PutU32(out, kFormatVersion);
    return out;
}

std::string SerializeRecord(const HistoryRecord& record) {
    std::string body;
    PutU64(body, record.Number);
    PutU64(body, static_cast<uint64_t>(record.Time));
    PutU64(body, record.JournalId);
    body += static_cast<char>(record.Action);
    PutU64(body, static_cast<uint64_t>(record.RestoredTo));
    PutText(body, record.ProgramVersion);
    PutU32(body, static_cast<uint32_t>(record.Patches.size()));
    for (const HistoryPatch& patch : record.Patches) {
        PutText(body, patch.Id);
        PutText(body, patch.Title);
        PutText(body, patch.Version);
    }
    PutU32(body, static_cast<uint32_t>(record.Ranges.size()));
    for (const HistoryRange& range : record.Ranges) {
        PutU32(body, static_cast<uint32_t>(range.Offset));
        PutU32(body, static_cast<uint32_t>(range.Before.size()));
        body += range.Before;
        body += range.After;
    }
    std::string out;
    out.reserve(body.size() + 12);
    PutU32(out, static_cast<uint32_t>(body.size()));
    out += body;
    PutU64(out, Fnv1a64(out));
    return out;
}

ParsedHistory ParseHistory(std::string_view bytes) {
    ParsedHistory parsed;
    if (bytes.size() < kHeaderSize) {
        // A header cut short is a new history whose first append did not finish.
        const std::string header = HistoryHeader();
        parsed.State = std::string_view(header).substr(0, bytes.size()) == bytes ? HistoryParse::Torn
                                                                                 : HistoryParse::Foreign;
        return parsed;
    }
    if (bytes.substr(0, kHeaderSize) != HistoryHeader()) {
        parsed.State = HistoryParse::Foreign;
        return parsed;
    }
    std::size_t pos = kHeaderSize;
    parsed.Valid = pos;
    while (pos < bytes.size()) {
        ByteReader in(bytes.substr(pos));
        uint32_t length = 0;
        if (!in.U32(length) || in.Left() < uint64_t{length} + 8) {
            parsed.State = HistoryParse::Torn;
            return parsed;
        }
        const std::string_view whole = bytes.substr(pos, 4 + std::size_t{length});
        uint64_t checksum = 0;
        ByteReader(bytes.substr(pos + whole.size(), 8)).U64(checksum);
        const std::size_t end = pos + whole.size() + 8;
        HistoryRecord record;
        if (Fnv1a64(whole) != checksum || !ParseBody(whole.substr(4), record)) {
            // Only the last append can have been cut short; a bad record before others is damage.
            parsed.State = end == bytes.size() ? HistoryParse::Torn : HistoryParse::Foreign;
            return parsed;
        }
        parsed.Records.push_back(std::move(record));
        parsed.LastStart = pos;
        pos = end;
        parsed.Valid = pos;
    }
    return parsed;
}

HistoryTail ScanHistory(std::string_view bytes) {
    HistoryTail tail;
    if (bytes.size() < kHeaderSize || bytes.substr(0, kHeaderSize) != HistoryHeader()) {
        const ParsedHistory parsed = ParseHistory(bytes);  // what a short or foreign header is
        tail.State = parsed.State;
        return tail;
    }
    std::size_t pos = kHeaderSize;
    std::size_t last = 0;
    bool any = false;
    tail.Valid = pos;
    while (pos < bytes.size()) {
        uint32_t length = 0;
        ByteReader in(bytes.substr(pos));
        if (!in.U32(length) || in.Left() < uint64_t{length} + 8) {
            tail.State = HistoryParse::Torn;
            break;
        }
        last = pos;
        any = true;
        pos += 4 + std::size_t{length} + 8;
    }
    if (!any) return tail;
    // The last whole record: believed only with its checksum, else it is the torn append.
    const ParsedHistory lastOne = ParseHistory(HistoryHeader() + std::string(bytes.substr(last, pos - last)));
    if (lastOne.Records.empty()) {
        tail.State = HistoryParse::Torn;
        // The record before it ends where it starts; its number is not known without reading all.
        const ParsedHistory all = ParseHistory(bytes.substr(0, last));
        tail.Valid = all.Valid;
        tail.LastStart = all.LastStart;
        if (!all.Records.empty()) {
            tail.LastNumber = all.Records.back().Number;
            tail.LastJournalId = all.Records.back().JournalId;
        }
        if (all.State == HistoryParse::Foreign) tail.State = HistoryParse::Foreign;
        return tail;
    }
    tail.Valid = pos;
    tail.LastStart = last;
    tail.LastNumber = lastOne.Records.back().Number;
    tail.LastJournalId = lastOne.Records.back().JournalId;
    return tail;
}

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
        for (; j < byStart.size() && written[byStart[j]].Offset <= end; ++j)
            end = std::max(end,
                           int64_t{written[byStart[j]].Offset} + static_cast<int64_t>(written[byStart[j]].New.size()));
        std::vector<std::size_t> inWriteOrder(byStart.begin() + static_cast<std::ptrdiff_t>(i),
                                              byStart.begin() + static_cast<std::ptrdiff_t>(j));
        std::sort(inWriteOrder.begin(), inWriteOrder.end());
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
            for (std::size_t m = k + 1; m < after.size() && m - last <= kJoinGap; ++m)
                if (before[m] != after[m]) last = m;
            record.Ranges.push_back({static_cast<int32_t>(start + static_cast<int64_t>(k)),
                                     before.substr(k, last + 1 - k), after.substr(k, last + 1 - k)});
            k = last + 1;
        }
        i = j;
    }
    return record;
}

std::optional<int64_t> FirstDisagreement(FirmwareFile& file, const std::vector<HistoryRecord>& records,
                                         uint64_t after) {
    const std::vector<RecordByte> wrote = Paint(records, after, true);
    const int64_t size = file.Size();
    std::optional<int64_t> first;
    ForEachRun(wrote, [&](std::size_t from, std::size_t to) {
        if (first) return;
        const int64_t count = static_cast<int64_t>(to - from + 1);
        const std::string present = ReadBelowSize(file, wrote[from].Offset, count, size);
        for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
            if (k < present.size() && present[k] == wrote[from + k].Byte) continue;
            first = wrote[from + k].Offset;
            return;
        }
    });
    return first;
}

std::vector<JournalRange> RestorePlan(FirmwareFile& file, const std::vector<HistoryRecord>& records, uint64_t to) {
    const std::vector<RecordByte> wanted = Paint(records, to, false);
    const int64_t size = file.Size();
    std::vector<JournalRange> plan;
    ForEachRun(wanted, [&](std::size_t from, std::size_t last) {
        const int64_t count = static_cast<int64_t>(last - from + 1);
        const std::string present = ReadBelowSize(file, wanted[from].Offset, count, size);
        for (std::size_t k = 0; k < present.size();) {
            if (present[k] == wanted[from + k].Byte) {
                ++k;
                continue;
            }
            JournalRange& range = plan.emplace_back();
            range.Offset = static_cast<int32_t>(wanted[from + k].Offset);
            for (; k < present.size() && present[k] != wanted[from + k].Byte; ++k) {
                range.Old += present[k];
                range.New += wanted[from + k].Byte;
            }
        }
    });
    return plan;
}

}  // namespace tessolan
