// The history beside a firmware: parsing any bytes, as the whole file and as one record sealed with
// its length and checksum behind a header, so that inputs reach the fields behind the checksum. A
// complete history must serialize back to the same bytes; the append's quick look at the tail must
// find the end and the last number that the full parse finds, whenever the full parse finds the
// records whole or the last one torn.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
    return tessolan::HistoryHeader() + record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const std::string& bytes : {std::string(input), Sealed(input)}) {
        const tessolan::ParsedHistory parsed = tessolan::ParseHistory(bytes);
        Check(parsed.Valid <= bytes.size(), "the whole records end past the file");
        if (parsed.State == tessolan::HistoryParse::Complete) {
            std::string again = tessolan::HistoryHeader();
            for (const tessolan::HistoryRecord& record : parsed.Records) again += tessolan::SerializeRecord(record);
            Check(again == bytes, "a complete history does not serialize back to itself");
        }
        if (parsed.State == tessolan::HistoryParse::Foreign) continue;
        const tessolan::HistoryTail tail = tessolan::ScanHistory(bytes);
        Check(tail.State == parsed.State, "the tail's look and the full parse disagree on the state");
        Check(tail.Valid == parsed.Valid, "the tail's look and the full parse disagree on the end");
        Check(tail.LastNumber == (parsed.Records.empty() ? 0 : parsed.Records.back().Number),
              "the tail's look and the full parse disagree on the last number");
    }
    return 0;
}
