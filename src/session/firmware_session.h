#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/change_check.h"
#include "analysis/conflicts.h"
#include "catalogue/catalogue.h"
#include "catalogue/patch_filter.h"
#include "firmware/firmware_file.h"
#include "firmware/firmware_id.h"
#include "firmware/journal.h"
#include "history/history.h"
#include "history/history_store.h"
#include "operations/apply.h"
#include "operations/apply_questions.h"
#include "operations/marking.h"
#include "operations/patch_set.h"

namespace tessolan {

// Where a session finds the definitions (FW/) and the patch files (Patches/).
struct SessionFolders {
    std::filesystem::path Definitions;
    std::filesystem::path Patches;
    static SessionFolders In(const std::filesystem::path& programFolder) {
        return {programFolder / "FW", programFolder / "Patches"};
    }
};

// How long a session holds the firmware open, exclusively.
enum class FileHold {
    // From the first read to the last write: a command, whose decisions and writes no other program
    // can come between.
    Throughout,
    // For each action only, so other programs may open the file between the user's actions (the
    // window); each action opens it again, undoes an interrupted change and checks that the bytes
    // still are those the user saw.
    PerAction,
};

// A catalogue built on the session's file, with the conflicts among its patches; Failure is the
// build's failure (the catalogue then holds what it had read, see VerBinChange).
struct BuiltCatalogue {
    Catalogue Patches;
    std::vector<PatchConflict> Conflicts;
    bool ConflictsFound = false;  // false: found when first asked for (Load)
    std::exception_ptr Failure;
};

// Whether every write is kept in the history beside the firmware (on unless the settings say
// History=0), and the program's version its records name.
struct HistorySettings {
    bool On = true;
    std::string ProgramVersion;
};

// A history not believed and put aside, a new one begun: the window's text (HistoryKeptText) and
// what it is about (Read: Why, Path, KeptAs) for a front end that words it itself. Read as text, as
// the window does, it is the text; empty when nothing was put aside.
struct KeptHistory {
    std::string Text;
    HistoryRead Read;
    bool empty() const noexcept { return Text.empty(); }
    void clear() { *this = {}; }
    operator std::string_view() const noexcept { return Text; }
};

// What one writing action did.
struct ActionResult {
    // A journal left by an interrupted change, found when the file was opened for this action.
    RecoveryReport Recovery;
    // The history was not believed and was put aside, a new one begun; else empty.
    KeptHistory HistoryKept;
    // The firmware no longer held what the catalogue showed (another program wrote it): nothing was
    // written, the catalogue has been read again.
    bool ChangedOutside = false;
    std::vector<PatchApplyResult> Patches;
    ApplyPlan Plan;  // a dry run's record

    int32_t Count(ApplyOutcome outcome) const;
    const PatchApplyResult* Of(int32_t patchIndex) const;
};

// A patch set resolved on the session's catalogue.
struct SetPlan {
    PatchSet Set;
    std::vector<SetEntryPlan> Entries;  // per entry of the set
    std::vector<int32_t> Named;         // the set's patches, each once, in set order
    std::size_t Changing = 0;           // of Named: those not installed yet or with other option values
    bool OtherFirmware = false;         // the set was saved on another firmware version
};

// Applying a patch set: how each entry ended.
struct SetResult {
    ActionResult Action;
    std::vector<bool> EntryDone;  // per entry: EntryApplied after the action
    bool AllDone() const;
};

// The history of the firmware as it stands.
struct HistoryView {
    bool On = true;  // false: History=0, nothing is added to it
    HistoryRead Read;
    // Its records without their ranges, unless they were handed to a visitor instead.
    std::vector<HistoryRecord> Records;
    // Where the firmware first no longer holds what the history says (changed outside this
    // program); none when it holds all of it.
    std::optional<int64_t> Disagreement;
    bool Consistent() const noexcept { return !Disagreement; }
};

enum class RestoreOutcome {
    Done,                // written (or, for a dry run, planned), and a restore record added
    NothingToDo,         // the firmware already holds that state
    NoSuchRecord,        // no record has that number
    ChangedOutside,      // refused: the firmware was changed outside at a range it would restore
    NoHistory,           // refused: there is no history to restore from (RestoreResult::Missing)
    IdentificationKept,  // refused: it would write over the identification bytes, and the answer was No
    NotRecognisedAfter,  // refused: the firmware would no longer be recognised as its version
};

// Why there is no history to restore from.
enum class NoHistoryReason { Off, Missing, NotBelieved };

// A restore of the state after an earlier record.
struct RestoreResult {
    RestoreOutcome Outcome = RestoreOutcome::Done;
    NoHistoryReason Missing = NoHistoryReason::Missing;  // NoHistory: why
    RecoveryReport Recovery;
    KeptHistory HistoryKept;              // see ActionResult
    uint64_t LastRecord = 0;              // the history's last record number
    std::optional<int64_t> Disagreement;  // the first offset changed outside, also when forced over
    int32_t IdentificationOffset = -1;    // IdentificationKept, NotRecognisedAfter: the first such byte
    std::vector<JournalRange> Plan;       // the ranges written (Old: the bytes there before)
};

// The history could not keep the record of a write. Before the write nothing was written; after
// it, the write was undone from its journal before the action ended (Undone) or, when even that
// failed, is undone at the next open. File() and Reason() are the history's.
class HistoryWriteError : public FileError {
public:
    enum class Stage { BeforeWrite, AfterWrite };
    HistoryWriteError(Stage stage, bool undone, const FileError& cause);
    Stage When() const noexcept { return m_stage; }
    bool Undone() const noexcept { return m_undone; }

private:
    Stage m_stage;
    bool m_undone;
};

// One firmware and its catalogue, and the use-cases on them. Both front ends drive the program
// through it: the command line with one session per command, the window with one per chosen file.
// Every write goes through the journal after the firmware was opened exclusively and a leftover
// journal recovered; the catalogue is read again after every write.
class FirmwareSession {
public:
    FirmwareSession(SessionFolders folders, FileHold hold, HistorySettings history = {});
    ~FirmwareSession();
    FirmwareSession(const FirmwareSession&) = delete;
    FirmwareSession& operator=(const FirmwareSession&) = delete;

    // Selection: the catalogue of the previous firmware is emptied; the firmware is opened
    // exclusively, an interrupted change undone and the version recognised (Identity().Version
    // empty when no definition matches). Throws the open failure (InOutError: "File not found",
    // "File access denied", ...) and a definition's read failure.
    RecoveryReport Select(const std::filesystem::path& firmware);

    // The catalogue of the recognised version, read from the held file, with its conflicts unless
    // findConflicts is false (then Conflicts() finds them when first asked). Safe on another thread
    // as long as nothing else uses the session meanwhile. Throws BuildCancelled when control stops it.
    BuiltCatalogue Build(const BuildControl* control = nullptr, bool findConflicts = true);
    // Takes a built catalogue as the session's own; the file is let go (PerAction) and the build's
    // failure, if any, is thrown.
    void Adopt(BuiltCatalogue built);
    // Build and Adopt in one; the conflicts are left until asked for.
    void Load();
    // A catalogue made elsewhere (tests, the benchmark), as if built from the selected firmware.
    void Show(Catalogue catalogue, const std::filesystem::path& firmware, const std::string& version);
    // Forgets the firmware and the catalogue, lets go of the file.
    void Clear();

    const std::filesystem::path& Path() const noexcept { return m_path; }
    const FirmwareIdentity& Identity() const noexcept { return m_identity; }
    bool Recognised() const noexcept { return !m_identity.Version.empty(); }
    Catalogue& Patches() noexcept { return m_catalogue; }
    const Catalogue& Patches() const noexcept { return m_catalogue; }
    // Found by the build, or when first asked for after Load (most commands never need them).
    const std::vector<PatchConflict>& Conflicts();
    // Of those, the conflicts whose two patches are both named.
    std::vector<PatchConflict> ConflictsAmong(std::span<const int32_t> named);

    // Marking through operations/marking: ticks of listed rows, one patch's mark inverted, named
    // patches toward a wanted state.
    bool MarkFromTicks(std::span<const PatchesRowCheck> rows);
    bool InvertMark(int32_t patchIndex);
    NamedMarks MarkNamed(std::span<const int32_t> named, bool install);
    // The search: for each patch, whether it matches text (Windows-1251, any letter case; empty
    // matches all) and state. What it needs is prepared once per catalogue, the states' facts again
    // after each action.
    std::vector<bool> Search(std::string_view text, StateFilter state);
    // How many marked patches matches leaves out: a search hides them, Apply would still write them.
    int MarkedOutside(const std::vector<bool>& matches) const;
    // The check of each named patch: its state, what the firmware holds where each of its changes
    // writes, and the installed patches in the way. Reads the bytes the catalogue recorded.
    std::vector<PatchCheck> Check(std::span<const int32_t> named) const;
    // Each patch's state and changes' statuses from the bytes the build read, in catalogue order.
    std::vector<PatchSummary> Summaries() const;
    // Per patch: whether a newer version of it (same id or title) is in the catalogue.
    std::vector<bool> Obsolete() const;

    // The marked patches (and extra's option values and partial removals) written: the questions
    // asked first, the writes journaled, the catalogue read again. With dryRun nothing is written
    // and the catalogue shows what the write would leave. The window asks about conflicts,
    // explains undo-data mismatches and unmarks the patches not written (SetInteractive).
    ActionResult Apply(ApplyQuestions& questions, ApplyOptions extra = {}, bool dryRun = false);
    // A set resolved on the catalogue, nothing marked or written.
    SetPlan PlanSet(PatchSet set) const;
    // The set's patches installed with its option values in one Apply; the set replaces the marks.
    // Nothing is opened when every entry is as the set wants it already; each named patch the
    // action did not write is told Unchanged (already as the set wants it) unless it was skipped or failed.
    SetResult ApplySet(const SetPlan& plan, ApplyQuestions& questions, bool dryRun = false);
    // One patch's options written (shown values, see OptionsShownValues): its result Unchanged, and
    // nothing written, when the firmware holds those values already. With no such patch (-1: none
    // listed) nothing is written and every option is read back.
    ActionResult WriteOptions(int32_t patchIndex, const std::vector<std::string>& shown);

    // Every write of the session adds one record to the history beside the firmware (when on); an
    // interrupted write undone on open takes its record with it.
    void SetHistory(HistorySettings settings) { m_history = std::move(settings); }
    const HistorySettings& HistoryOptions() const noexcept { return m_history; }
    // The history of the selected firmware and whether the firmware still holds what it says. Its
    // records go to list, one at a time, when given (memory then stays small for any history), else
    // into the view without their ranges. Throws HistoryError when it cannot be read.
    HistoryView ReadHistory(const RecordVisitor& list = {});
    // Brings every range written by the records after `to` back to the bytes it held after record
    // `to` (before the first record for 0), in one journaled write that adds a restore record.
    // Refused, writing nothing: with no usable history (off, missing, not believed), for a number
    // that names no record, unless force when the firmware was changed outside at a range it would
    // restore, when it would write over the identification bytes and questions answers No, and
    // when the firmware would then no longer be recognised as its version. With dryRun no file is
    // changed and the answer is the one the write would give. The catalogue, when one is loaded, is
    // read again. Throws the write's failure.
    RestoreResult Restore(uint64_t to, bool force, bool dryRun, ApplyQuestions& questions);

    // Ask about conflicts and explain undo-data mismatches, as the window does.
    void SetInteractive(bool interactive) noexcept { m_interactive = interactive; }
    // Test seam: passed to every journaled write (see WriteJournaled).
    void SetWriteHook(WriteHook hook) { m_hook = std::move(hook); }

    // The file held now, opened (and recovered) when it is not; the caller must not keep it past
    // the action.
    FirmwareFile& File();
    // Lets go of the file (flushes and closes it); nothing when it is not held. Throws InOutError
    // when the flush fails.
    void Release();
    bool Holding() const noexcept { return m_file.has_value(); }

private:
    class ActionScope;
    // Opens the file for an action; true when the bytes the catalogue shows are still there (always
    // when the file was held throughout), else the catalogue has been read again.
    bool OpenForAction(ActionResult& result);
    void ForgetSearch();
    ActionResult Run(ApplyQuestions& questions, ApplyOptions options, bool dryRun, bool set = false);
    // The history opened for a write's record before its journal (none with the history off); a
    // history put aside on the way is told in m_historyKept. Throws HistoryWriteError.
    std::optional<HistoryAppender> OpenHistoryForWrite();
    // The steps a write is given to keep its record: the room checked before the journal, the
    // record appended before the journal goes (a write that changed no byte keeps none).
    PrepareStep CheckRoomFor(HistoryAppender* appender);
    void Keep(HistoryAppender& appender, FirmwareFile& file, HistoryRecord record);
    // Called with the write's failure: when it was the record's append, the write is undone from
    // its journal while the file is still held, and HistoryWriteError thrown; else nothing.
    void UndoUnrecorded(HistoryAppender* appender);
    // The catalogue read again from the held file after a write (or its undoing) outside an Apply.
    void RereadCatalogue();
    HistoryPatch PatchOf(int32_t patchIndex, HistoryChange change) const;
    HistoryOwner Owner();

    SessionFolders m_folders;
    FileHold m_hold;
    std::filesystem::path m_path;
    FirmwareIdentity m_identity;
    Catalogue m_catalogue;
    std::vector<PatchConflict> m_conflicts;
    bool m_conflictsFound = false;
    std::unique_ptr<PatchFilter> m_filter;  // made for the catalogue when first searched
    std::vector<PatchFacts> m_facts;        // found when a state search first needs them
    std::optional<FirmwareFile> m_file;
    RecoveryReport m_pendingRecovery;  // found by File() outside an action, told by the next one
    WriteHook m_hook;
    bool m_interactive = false;
    HistorySettings m_history;
    KeptHistory m_historyKept;
    std::exception_ptr m_appendFailure;  // the last write's record could not be appended
};

}  // namespace tessolan
