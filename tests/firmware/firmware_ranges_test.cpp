// ReadRanges gives every range what ReadRaw gives it, from a pass over the file in large pieces.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "firmware/firmware_file.h"
#include "support/test_support.h"
#include "text/errors.h"

namespace tessolan {
namespace {

using test::TempDir;
using test::WriteFile;

// What a range got: its bytes, or "failure <code>".
class Recorder : public FirmwareRangeSink {
public:
    void OnBytes(std::size_t index, std::string_view bytes) override { Add(index, std::string(bytes)); }
    void OnFailure(std::size_t index, int code) override { Add(index, "failure " + std::to_string(code)); }
    std::map<std::size_t, std::string> Got;
    int Calls = 0;

private:
    void Add(std::size_t index, std::string outcome) {
        ++Calls;
        EXPECT_TRUE(Got.emplace(index, std::move(outcome)).second) << "range " << index << " given twice";
    }
};

std::string OneByOne(FirmwareFile& file, const FirmwareRange& range) {
    try {
        return file.ReadRaw(range.Offset, range.Count);
    } catch (const InOutError& e) {
        return "failure " + std::to_string(e.Code());
    }
}

void ExpectLikeReadRaw(FirmwareFile& file, const std::vector<FirmwareRange>& ranges) {
    Recorder recorder;
    ReadRanges(file, ranges, recorder);
    EXPECT_EQ(recorder.Calls, static_cast<int>(ranges.size()));
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const std::string expected = OneByOne(file, ranges[i]);
        EXPECT_EQ(recorder.Got[i], expected)
            << "range " << i << " at " << ranges[i].Offset << " of " << ranges[i].Count;
    }
}

TEST(ReadRanges, EveryRangeAsReadRawGivesIt) {
    TempDir dir;
    constexpr int kSize = (5 << 20) + 3;  // several pieces, and an end inside one
    std::string bytes(kSize, '\0');
    for (int i = 0; i < kSize; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((i * 131) ^ (i >> 9));
    WriteFile(dir / "fw.cla", bytes);
    FirmwareFile file = FirmwareFile::Open(dir / "fw.cla");

    std::vector<FirmwareRange> ranges = {
        {0, 1},
        {kSize - 1, 1},
        {kSize - 1, 2},  // the last byte, and one past it
        {kSize, 0},
        {kSize, 1},
        {kSize + 100, 0},  // at and after the end
        {-1, 1},
        {-1, 0},
        {INT32_MAX, 1},  // outside the offset range
        {INT32_MAX, 2},
        {100, -5},
        {(1 << 20) - 2, 4},  // count below zero; across a piece
        {3 << 20, 1 << 21},  // longer than a piece
        {(3 << 20) + 10, 5},
        {10, 5},
        {10, 5},  // inside a long range; twice the same
        {5000, 100000},
        {5001, 3},
        {kSize - 10, 20},  // overlapping; running past the end
    };
    for (int i = 0; i < 2000; ++i) ranges.push_back({(i * 7919) % kSize, 1 + (i * 31) % 300});
    ExpectLikeReadRaw(file, ranges);
    ExpectLikeReadRaw(file, {});
    file.Close();
}

// Two threads reading disjoint sets of ranges of one file: together, each range once and as ReadRaw
// gives it.
TEST(ReadRanges, TwoThreadsShareTheRanges) {
    TempDir dir;
    constexpr int kSize = 3 << 20;
    std::string bytes(kSize, '\0');
    for (int i = 0; i < kSize; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(i * 7 + (i >> 11));
    WriteFile(dir / "fw.cla", bytes);
    FirmwareFile file = FirmwareFile::Open(dir / "fw.cla");
    std::vector<FirmwareRange> ranges;
    for (int i = 0; i < 5000; ++i) ranges.push_back({(i * 104729) % (kSize + 50), 1 + (i * 37) % 100});
    std::vector<uint32_t> low, high;
    for (uint32_t i = 0; i < ranges.size(); ++i) (ranges[i].Offset < kSize / 2 ? low : high).push_back(i);

    class Shared : public FirmwareRangeSink {
    public:
        void OnBytes(std::size_t index, std::string_view bytes) override { Add(index, std::string(bytes)); }
        void OnFailure(std::size_t index, int code) override { Add(index, "failure " + std::to_string(code)); }
        std::map<std::size_t, std::string> Got;

    private:
        void Add(std::size_t index, std::string outcome) {
            const std::lock_guard lock(m_mutex);
            EXPECT_TRUE(Got.emplace(index, std::move(outcome)).second) << "range " << index << " given twice";
        }
        std::mutex m_mutex;
    } shared;
    std::thread other([&] { ReadRanges(file, ranges, high, shared); });
    ReadRanges(file, ranges, low, shared);
    other.join();
    ASSERT_EQ(shared.Got.size(), ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i)
        EXPECT_EQ(shared.Got[i], OneByOne(file, ranges[i])) << "range " << i;
    file.Close();
}

#ifndef _WIN32
// A device has no size to plan with: each range is read on its own.
TEST(ReadRanges, ADeviceIsReadRangeByRange) {
    FirmwareFile file = FirmwareFile::Open("/dev/zero");
    ExpectLikeReadRaw(file, {{0, 4}, {1 << 30, 3}, {-1, 1}, {7, 0}});
    file.Close();
}
#endif

}  // namespace
}  // namespace tessolan
