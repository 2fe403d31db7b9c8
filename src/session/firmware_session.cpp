#include "session/firmware_session.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "catalogue/installed_state.h"
#include "catalogue/present_bytes.h"
#include "firmware/hex_bytes.h"
#include "operations/patch_options.h"
#include "patchdef/hex_compare.h"
#include "patchdef/patch_state.h"
#include "text/errors.h"

namespace tessolan {

namespace {

// The first entry of a patch decides its option values.
const SetEntryPlan& FirstEntryOf(const std::vector<SetEntryPlan>& entries, int32_t patchIndex) {
    return *std::find_if(entries.begin(), entries.end(),
                         [&](const SetEntryPlan& e) { return e.PatchIndex == patchIndex; });
}

// The bytes a catalogue shows: every Current of every patch, in catalogue order.
struct ShownBytes {
    std::vector<HexText> Changes;
    std::vector<std::string> Options;

    explicit ShownBytes(const Catalogue& catalogue) {
        for (const TPatchRec& patch : catalogue.PatchRecs) {
            ForEachChange(patch, [&](const TChangeRec& change) { Changes.push_back(change.Current); });
            for (const TDataRec& block : patch.Data)
                for (const TOptionsType& option : block.Options) Options.push_back(option.Current);
        }
    }

    bool operator==(const ShownBytes& other) const {
        return std::equal(Changes.begin(), Changes.end(), other.Changes.begin(), other.Changes.end(),
                          [](const HexText& a, const HexText& b) { return SameHexText(a, b); }) &&
               std::equal(Options.begin(), Options.end(), other.Options.begin(), other.Options.end(),
                          [](const std::string& a, const std::string& b) {
                              return SameHexText(std::string_view(a), std::string_view(b));
                          });
    }
};

// What the history calls the change an Apply made to a patch.
HistoryChange ChangeOf(PatchChange what) {
    switch (what) {
    case PatchChange::Install: return HistoryChange::Install;
    case PatchChange::Remove: return HistoryChange::Remove;
    case PatchChange::Options: return HistoryChange::Options;
    }
    return HistoryChange::Install;
}

}  // namespace

int32_t ActionResult::Count(ApplyOutcome outcome) const {
    return static_cast<int32_t>(
        std::count_if(Patches.begin(), Patches.end(), [&](const PatchApplyResult& r) { return r.Outcome == outcome; }));
}

const PatchApplyResult* ActionResult::Of(int32_t patchIndex) const {
    const auto it = std::find_if(Patches.begin(), Patches.end(),
                                 [&](const PatchApplyResult& r) { return r.PatchIndex == patchIndex; });
    return it == Patches.end() ? nullptr : &*it;
}

bool SetResult::AllDone() const {
    return std::all_of(EntryDone.begin(), EntryDone.end(), [](bool done) { return done; });
}

FirmwareSession::FirmwareSession(SessionFolders folders, FileHold hold, HistorySettings history)
    : m_folders(std::move(folders)), m_hold(hold), m_history(std::move(history)) {}

FirmwareSession::~FirmwareSession() = default;

RecoveryReport FirmwareSession::Select(const std::filesystem::path& firmware) {
    Clear();
    m_path = firmware;
    File();
    RecoveryReport recovery = std::exchange(m_pendingRecovery, {});
    try {
        m_identity = IdentifyFirmware(*m_file, m_folders.Definitions);
    } catch (...) {
        m_file.reset();
        throw;
    }
    // An unsupported file has nothing more to read.
    if (!Recognised() && m_hold == FileHold::PerAction) Release();
    return recovery;
}

BuiltCatalogue FirmwareSession::Build(const BuildControl* control, bool findConflicts) {
    BuiltCatalogue built;
    try {
        VerBinChange(built.Patches, File(), m_identity.Version, m_folders.Patches, {.Control = control});
        if (findConflicts && (!control || !control->Stop.stop_requested())) {
            built.Conflicts = FindConflicts(built.Patches.PatchRecs);
            built.ConflictsFound = true;
        }
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        built.Failure = std::current_exception();
    }
    return built;
}

void FirmwareSession::Adopt(BuiltCatalogue built) {
    m_catalogue = std::move(built.Patches);
    m_conflicts = std::move(built.Conflicts);
    m_conflictsFound = built.ConflictsFound;
    ForgetSearch();
    if (built.Failure) {
        // A failed build has nothing more to read; its file is let go quietly.
        if (m_hold == FileHold::PerAction) m_file.reset();
        std::rethrow_exception(built.Failure);
    }
    if (m_hold == FileHold::PerAction) Release();
}

void FirmwareSession::Load() {
    Adopt(Build(nullptr, false));
}

void FirmwareSession::Show(Catalogue catalogue, const std::filesystem::path& firmware, const std::string& version) {
    m_file.reset();
    m_path = firmware;
    m_catalogue = std::move(catalogue);
    m_identity.Version = version;
    m_conflicts = FindConflicts(m_catalogue.PatchRecs);
    m_conflictsFound = true;
    ForgetSearch();
}

const std::vector<PatchConflict>& FirmwareSession::Conflicts() {
    if (!m_conflictsFound) {
        m_conflicts = FindConflicts(m_catalogue.PatchRecs);
        m_conflictsFound = true;
    }
    return m_conflicts;
}

void FirmwareSession::Clear() {
    m_file.reset();
    m_path.clear();
    m_identity = {};
    m_catalogue.Clear();
    m_conflicts.clear();
    m_conflictsFound = false;
    ForgetSearch();
    m_pendingRecovery = {};
}

bool FirmwareSession::MarkFromTicks(std::span<const PatchesRowCheck> rows) {
    return MarkFromChecks(m_catalogue, rows);
}

bool FirmwareSession::InvertMark(int32_t patchIndex) {
    return InvertPending(m_catalogue, patchIndex);
}

std::vector<bool> FirmwareSession::Search(std::string_view text, StateFilter state) {
    if (!m_filter) m_filter = std::make_unique<PatchFilter>(m_catalogue.PatchRecs);
    if ((state == StateFilter::Partial || state == StateFilter::WithConflicts) && m_facts.empty())
        m_facts = FindPatchFacts(m_catalogue.PatchRecs, Conflicts());
    return m_filter->Match(m_catalogue.PatchRecs, text, state, m_facts);
}

int FirmwareSession::MarkedOutside(const std::vector<bool>& matches) const {
    int outside = 0;
    for (std::size_t p = 0; p < m_catalogue.PatchRecs.size(); ++p)
        if (m_catalogue.PatchRecs[p].Pending && (p >= matches.size() || !matches[p])) ++outside;
    return outside;
}

void FirmwareSession::ForgetSearch() {
    m_filter.reset();
    m_facts.clear();
}

std::vector<PatchCheck> FirmwareSession::Check(std::span<const int32_t> named) const {
    RecordedBytes present;
    const InstalledWrites installed(m_catalogue.PatchRecs);
    std::vector<PatchCheck> checks;
    checks.reserve(named.size());
    for (const int32_t each : named)
        checks.push_back(CheckPatch(m_catalogue.PatchRecs, static_cast<std::size_t>(each), present, installed));
    return checks;
}

NamedMarks FirmwareSession::MarkNamed(std::span<const int32_t> named, bool install) {
    return MarkForState(m_catalogue, named, install);
}

FirmwareFile& FirmwareSession::File() {
    if (!m_file) {
        m_file.emplace(FirmwareFile::Open(m_path));
        // A write undone here takes its history record with it, whether or not the history is on now.
        m_pendingRecovery = RecoverFirmware(
            *m_file, m_path, [this](uint64_t journalId) { CutHistoryRecord(m_path, m_file->Size(), journalId); });
    }
    return *m_file;
}

void FirmwareSession::Release() {
    if (!m_file) return;
    FirmwareFile file = std::move(*m_file);
    m_file.reset();
    file.Close();
}

bool FirmwareSession::OpenForAction(ActionResult& result) {
    m_facts.clear();  // the states are read again or written from here on
    if (m_file) {
        result.Recovery = std::exchange(m_pendingRecovery, {});
        return true;
    }
    File();
    result.Recovery = std::exchange(m_pendingRecovery, {});
    // The user decided on what the catalogue showed; another program may have written since.
    const ShownBytes shown(m_catalogue);
    const auto unread = ReadPresentBytes(*m_file, m_catalogue.PatchRecs, true, BuildSettings{});
    for (std::size_t i = 0; i < (unread ? unread->Index : m_catalogue.PatchRecs.size()); ++i)
        CheckSetted(m_catalogue.PatchRecs[i]);
    if (unread) throw InOutError(unread->Code);
    if (ShownBytes(m_catalogue) == shown) return true;
    result.ChangedOutside = true;
    return false;
}

void FirmwareSession::EndAction() {
    if (m_hold == FileHold::PerAction) Release();
}

ActionResult FirmwareSession::Run(ApplyQuestions& questions, ApplyOptions options, bool dryRun, bool set) {
    ActionResult result;
    options.Id = m_identity.Id;
    options.Hook = m_hook;
    m_historyKept.clear();
    if (m_interactive) {
        options.Conflicts = &Conflicts();
        options.ExplainUndoMismatch = true;
    }
    std::optional<HistoryAppender> appender;
    try {
        if (OpenForAction(result)) {
            if (dryRun) {
                result.Patches = DryRunApply(m_catalogue, *m_file, questions, options, result.Plan);
            } else {
                appender = OpenHistoryForWrite();
                if (appender) {
                    options.Prepare = CheckRoomFor(&*appender);
                    options.Commit = [this, set, &appender](FirmwareFile& file, const JournalCommit& commit,
                                                            const std::vector<WrittenPatch>& written) {
                        // An Apply that only removed is a removal, one that only wrote option values an
                        // options write, one that did both kinds of change an apply.
                        const auto all = [&](PatchChange what) {
                            return std::all_of(written.begin(), written.end(),
                                               [&](const WrittenPatch& w) { return w.What == what; });
                        };
                        const bool anyRemoved = std::any_of(written.begin(), written.end(), [](const WrittenPatch& w) {
                            return w.What == PatchChange::Remove;
                        });
                        const HistoryAction action = set                         ? HistoryAction::SetApply
                                                     : all(PatchChange::Remove)  ? HistoryAction::Remove
                                                     : all(PatchChange::Options) ? HistoryAction::Options
                                                     : anyRemoved                ? HistoryAction::Apply
                                                                                 : HistoryAction::Install;
                        HistoryRecord record = RecordOfWrite(commit, action);
                        record.Patches.reserve(written.size());
                        for (const WrittenPatch& each : written)
                            record.Patches.push_back(PatchOf(each.PatchIndex, ChangeOf(each.What)));
                        Keep(*appender, file, std::move(record));
                    };
                }
                try {
                    result.Patches = tessolan::Apply(m_catalogue, *m_file, m_path, questions, options);
                } catch (...) {
                    UndoUnrecorded(appender ? &*appender : nullptr);
                    throw;
                }
                // In the window a patch left marked would be written by the next Apply, made for
                // other patches perhaps on another page: what was not written is unmarked.
                if (m_interactive) {
                    for (const PatchApplyResult& patch : result.Patches) {
                        if (patch.Outcome != ApplyOutcome::Written) {
                            m_catalogue.PatchRecs[static_cast<std::size_t>(patch.PatchIndex)].Pending = false;
                        }
                    }
                }
            }
        }
    } catch (...) {
        if (m_hold == FileHold::PerAction) m_file.reset();
        throw;
    }
    result.HistoryKept = std::exchange(m_historyKept, {});
    EndAction();
    return result;
}

ActionResult FirmwareSession::Apply(ApplyQuestions& questions, ApplyOptions extra, bool dryRun) {
    return Run(questions, std::move(extra), dryRun);
}

SetPlan FirmwareSession::PlanSet(PatchSet set) const {
    SetPlan plan;
    plan.Entries = ResolvePatchSet(m_catalogue, set);
    plan.OtherFirmware = !set.Firmware.empty() && set.Firmware != m_identity.Version;
    for (const SetEntryPlan& entry : plan.Entries)
        if (entry.PatchIndex >= 0 &&
            std::find(plan.Named.begin(), plan.Named.end(), entry.PatchIndex) == plan.Named.end())
            plan.Named.push_back(entry.PatchIndex);
    for (const int32_t index : plan.Named)
        if (!InWantedState(m_catalogue.PatchRecs[static_cast<std::size_t>(index)], true) ||
            OptionsDiffer(m_catalogue, index, FirstEntryOf(plan.Entries, index).Shown))
            ++plan.Changing;
    plan.Set = std::move(set);
    return plan;
}

SetResult FirmwareSession::ApplySet(const SetPlan& plan, ApplyQuestions& questions, bool dryRun) {
    SetResult result;
    if (!plan.Named.empty()) {
        // The set replaces the marks: only its patches are written by this Apply.
        ClearMarks(m_catalogue);
        MarkForState(m_catalogue, plan.Named, true);
        ApplyOptions options;
        for (const int32_t index : plan.Named) {
            const SetEntryPlan& entry = FirstEntryOf(plan.Entries, index);
            if (OptionsDiffer(m_catalogue, index, entry.Shown)) options.OptionValues.emplace_back(index, entry.Shown);
        }
        if (AnyPending(m_catalogue) || !options.OptionValues.empty())
            result.Action = Run(questions, std::move(options), dryRun, true);
    }
    for (std::size_t n = 0; n < plan.Entries.size(); ++n)
        result.EntryDone.push_back(EntryApplied(m_catalogue, plan.Set.Patches[n], plan.Entries[n]));
    return result;
}

ActionResult FirmwareSession::WriteOptions(int32_t patchIndex, const std::vector<std::string>& shown) {
    ActionResult result;
    m_historyKept.clear();
    try {
        if (OpenForAction(result)) {
            std::optional<HistoryAppender> appender = OpenHistoryForWrite();
            CommitStep keep;
            if (appender)
                keep = [&](FirmwareFile& file, const JournalCommit& commit) {
                    HistoryRecord record = RecordOfWrite(commit, HistoryAction::Options);
                    record.Patches.push_back(PatchOf(patchIndex, HistoryChange::Options));
                    Keep(*appender, file, std::move(record));
                };
            try {
                tessolan::WriteOptions(m_catalogue, *m_file, m_path, patchIndex, shown, m_hook, keep,
                                       CheckRoomFor(appender ? &*appender : nullptr));
            } catch (...) {
                UndoUnrecorded(appender ? &*appender : nullptr);
                throw;
            }
        }
    } catch (const std::exception& e) {
        if (m_hold == FileHold::PerAction) m_file.reset();
        // Said together, so that a rollback found on the way is not lost with the failure.
        if (result.Recovery.WorthTelling() && !dynamic_cast<const HistoryWriteError*>(&e))
            throw TessolanError(RecoveryText(result.Recovery) + "\n" + e.what());
        throw;
    }
    result.HistoryKept = std::exchange(m_historyKept, {});
    EndAction();
    return result;
}

}  // namespace tessolan
