// Every path that writes the firmware flushes it to disk before it reports success, and flushes the
// journal before the first firmware byte. The system calls are watched through the linker's
// --wrap (set for this test program on Linux), so the code under test is unchanged.
#include <gtest/gtest.h>

#ifdef TESSOLAN_WATCH_SYSCALLS

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "firmware/firmware_file.h"
#include "firmware/journal.h"
#include "operations/apply.h"
#include "operations/operations_helpers.h"
#include "operations/patch_options.h"
#include "support/test_support.h"
#include "text/texts.h"

namespace {

// Records each watched write, fsync and unlink as an event with its path, then checks the order of
// the events an action left behind. The __wrap_ functions append to one global list and pass the
// call on; ExpectFlushedInOrder switches the recording on just around the action, so the
// preparation of a case leaves no events. Events are matched by path text, which is why the
// fixture keeps its two paths in canonical form.
enum class Call { Write, Sync, Unlink };
struct Event {
    Call What;
    std::string Path;
};

// Shared by the wrappers and the fixture without a lock, so watched calls must not run on several
// threads at once.
bool g_watching = false;
std::vector<Event> g_events;

// The link in /proc gives the resolved path of an open descriptor. A failed lookup gives an empty
// string, which matches neither the firmware nor the journal.
std::string PathOfFd(int fd) {
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    return ec ? std::string() : path.string();
}

void Note(Call what, std::string path) {
    if (g_watching) g_events.push_back({what, std::move(path)});
}

}  // namespace

extern "C" {
// With --wrap the linker sends calls of fsync to __wrap_fsync and resolves __real_fsync to the
// library's own. Both names must be spelled exactly so and have C linkage.
int __real_fsync(int fd);
ssize_t __real_pwrite(int fd, const void* buf, size_t n, off_t offset);
ssize_t __real_pwrite64(int fd, const void* buf, size_t n, off64_t offset);
int __real_unlink(const char* path);

// The event is noted before the real call and whatever its result, so a failed flush is listed
// too. Only fsync is watched: a flush through fdatasync would count as missing.
int __wrap_fsync(int fd) {
    Note(Call::Sync, PathOfFd(fd));
    return __real_fsync(fd);
}
ssize_t __wrap_pwrite(int fd, const void* buf, size_t n, off_t offset) {
    Note(Call::Write, PathOfFd(fd));
    return __real_pwrite(fd, buf, n, offset);
}
// Builds with 64-bit file offsets can turn pwrite into pwrite64, so both names are watched;
// otherwise the firmware writes could go unseen.
ssize_t __wrap_pwrite64(int fd, const void* buf, size_t n, off64_t offset) {
    Note(Call::Write, PathOfFd(fd));
    return __real_pwrite64(fd, buf, n, offset);
}
int __wrap_unlink(const char* path) {
    std::error_code ec;
    // The path is made canonical to compare equal with the descriptor paths. With the error code a
    // failed lookup gives an empty path instead of throwing.
    Note(Call::Unlink, std::filesystem::weakly_canonical(path, ec).string());
    return __real_unlink(path);
}
}

namespace tessolan {
namespace {

using test::WriteOptions;

using test::Apply;

using test::Change;
using test::PatchWith;

// A type of its own, so the catch in the interrupted case lets real errors through.
struct Crash {};

class FlushOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteFile(Firmware(), test::CountingBytes(64));
        // canonical needs an existing file, so the firmware is written first.
        m_firmware = std::filesystem::canonical(Firmware()).string();
        // The journal does not exist yet, so its directory is made canonical and the file name
        // appended.
        m_journal = (std::filesystem::canonical(m_dir.Path()) / JournalPathFor(Firmware()).filename()).string();
    }
    // Stops the recording also when an action threw and skipped the reset in ExpectFlushedInOrder.
    void TearDown() override { g_watching = false; }

    std::filesystem::path Firmware() const { return m_dir / "fw.cla"; }

    // Runs action with the calls watched and checks their order: the journal flushed before the
    // first firmware write, the firmware flushed after its last write and before the journal goes.
    void ExpectFlushedInOrder(const std::function<void()>& action, bool writesJournal) {
        g_events.clear();
        g_watching = true;
        action();
        g_watching = false;
        // Index of the first matching event at or after from, or the list's size when there is
        // none. A missing event thus compares as later than every real one.
        const auto find = [&](Call what, const std::string& path, std::size_t from) {
            for (std::size_t i = from; i < g_events.size(); ++i)
                if (g_events[i].What == what && g_events[i].Path == path) return i;
            return g_events.size();
        };
        // For journal write, journal sync, firmware write, firmware sync, journal unlink, the
        // first and last firmware write are both 2, the firmware sync is 3 and the unlink 4.
        const std::size_t none = g_events.size();
        std::size_t firstWrite = find(Call::Write, m_firmware, 0);
        ASSERT_NE(firstWrite, none) << "the firmware was not written";
        std::size_t lastWrite = firstWrite;
        // Each search starts behind the previous hit: with firmware writes at 2 and 4, lastWrite
        // moves from 2 to 4 and the next search ends the loop.
        for (std::size_t i = firstWrite; (i = find(Call::Write, m_firmware, i + 1)) != none;) lastWrite = i;
        if (writesJournal) {
            EXPECT_LT(find(Call::Sync, m_journal, 0), firstWrite) << "journal not flushed before the first write";
        }
        const std::size_t firmwareSync = find(Call::Sync, m_firmware, lastWrite + 1);
        EXPECT_NE(firmwareSync, none) << "firmware not flushed after its last write";
        const std::size_t journalGone = find(Call::Unlink, m_journal, 0);
        EXPECT_NE(journalGone, none) << "journal not removed";
        EXPECT_LT(firmwareSync, journalGone) << "journal removed before the firmware was flushed";
    }

    test::TempDir m_dir;
    std::string m_firmware;
    std::string m_journal;
};

TEST_F(FlushOrderTest, EveryWritePathFlushesBeforeItSucceeds) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> action;
        bool interrupted = false;  // a crash left the journal of an earlier write: the action rolls it back
    };
    // An ASSERT in these lambdas leaves only the lambda; the order checks still run afterwards.
    const auto installOne = [](const std::filesystem::path& firmware) {
        Catalogue catalogue;
        TPatchRec patch = PatchWith("P", {Change(2, "0203", "AABB")});
        test::ReadCurrents(firmware, patch);
        patch.Pending = true;
        catalogue.PatchRecs.push_back(std::move(patch));
        test::RecordingQuestions questions(true);
        Apply(catalogue, firmware, questions);
        ASSERT_TRUE(catalogue.PatchRecs[0].Installed);
    };
    const Case cases[] = {
        {"apply", installOne},
        {"one unit",
         [](const std::filesystem::path& firmware) {
             FirmwareFile file = FirmwareFile::Open(firmware);
             RecoverFirmware(file, firmware);
             ASSERT_EQ(WriteJournaled(file, firmware, {{{4, "\xCC\xDD"}}}).front().Outcome, UnitOutcome::Written);
             file.Close();
         }},
        {"options",
         [](const std::filesystem::path& firmware) {
             Catalogue catalogue;
             TPatchRec patch = PatchWith("O", {});
             TOptionsType option;
             option.Title = "switch";
             option.Offset = 8;
             // Names and Values go together by position: choosing the first name writes FF over
             // the 08 at offset 8.
             option.Names = {std::string(texts::kYes), std::string(texts::kNo)};
             option.Values = {"FF", "00"};
             option.Current = "08";
             patch.Data[0].Options.push_back(option);
             catalogue.PatchRecs.push_back(std::move(patch));
             WriteOptions(catalogue, firmware, 0, {std::string(texts::kYes)});
             ASSERT_EQ(catalogue.PatchRecs[0].Data[0].Options[0].Current, "FF");
         }},
        {"rollback of an interrupted write",
         [](const std::filesystem::path& firmware) {
             FirmwareFile file = FirmwareFile::Open(firmware);
             RecoveryReport report = RecoverFirmware(file, firmware);
             file.Close();
             ASSERT_EQ(report.Outcome, RecoveryOutcome::RolledBack);
         },
         true},
    };
    // SetUp runs once for all cases, so they share one firmware file. Each changes other offsets
    // and still finds its original bytes there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.interrupted) {
            // A crash after the writes, before the flush: the journal stays for the next open.
            FirmwareFile file = FirmwareFile::Open(Firmware());
            try {
                WriteJournaled(file, Firmware(), {{{10, "\x77"}}}, [](WriteStep step, std::size_t) {
                    if (step == WriteStep::Commit) throw Crash{};
                });
            } catch (const Crash&) {
            }
            // Closed before the action opens the file again, since a firmware held elsewhere is
            // refused with a sharing violation.
            file.Close();
            ASSERT_TRUE(std::filesystem::exists(JournalPathFor(Firmware())));
        }
        // A rollback finds its journal already on disk, written before the recording began, so no
        // journal flush is expected of it.
        ExpectFlushedInOrder([&] { c.action(Firmware()); }, !c.interrupted);
    }
}

}  // namespace
}  // namespace tessolan

#endif  // TESSOLAN_WATCH_SYSCALLS
