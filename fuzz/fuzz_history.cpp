// The history beside a firmware: walking any bytes, as the whole file and as one record sealed with
// its length and checksum behind a header, so that inputs reach the fields behind the checksum. A
// complete history must serialize back to the same bytes and pass on its records in order; the
// append's quick look at the tail must find the end, the count and the last number that the full
// walk finds, whenever the walk finds the records whole or the last one torn.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/journal.h"
#include "fuzz_support.h"
#include "history/history.h"

namespace {

using namespace tessolan::fuzz;

std::string Sealed(std::string_view body) {
    std::string record;
    for (int i = 0; i < 4; ++i) record.push_back(static_cast<char>((body.size() >> (8 * i)) & 0xFF));
    record += body;
    uint64_t checksum = tessolan::Fnv1a64(record);
    for (int i = 0; i < 8; ++i, checksum >>= 8) record.push_back(static_cast<char>(checksum & 0xFF));
    return tessolan::HistoryHeader("FW") + record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const std::string& bytes : {std::string(input), Sealed(input)}) {
        tessolan::MemoryHistory source(bytes);
        std::vector<tessolan::HistoryRecord> records;
        const tessolan::HistoryWalk walk = tessolan::WalkHistory(
            source, [&](const tessolan::HistoryRecord& record) { records.push_back(record); });
        Check(walk.Valid <= bytes.size(), "the whole records end past the file");
        Check(walk.Records == records.size(), "the walk counts other records than it passed on");
        for (std::size_t i = 0; i < records.size(); ++i)
            Check(records[i].Number == i + 1, "a record out of order was passed on");
        if (walk.State == tessolan::HistoryParse::Complete && walk.HasHeader) {
            std::string again = tessolan::HistoryHeader(walk.Firmware);
            for (const tessolan::HistoryRecord& record : records) again += tessolan::SerializeRecord(record);
            Check(again == bytes, "a complete history does not serialize back to itself");
        }
        if (walk.State == tessolan::HistoryParse::Foreign) continue;
        const tessolan::HistoryWalk tail = tessolan::ScanHistory(source);
        Check(tail.State == walk.State, "the tail's look and the full walk disagree on the state");
        Check(tail.Valid == walk.Valid, "the tail's look and the full walk disagree on the end");
        Check(tail.LastNumber == walk.LastNumber, "the tail's look and the full walk disagree on the last number");
        Check(tail.Records == walk.Records, "the tail's look and the full walk disagree on the count");
    }
    return 0;
}
