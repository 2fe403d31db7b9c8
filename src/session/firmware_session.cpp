/*
 * Keeps a firmware file and the catalogue read from it in step. Select opens and identifies the
 * file, Build collects patches and conflicts in a separate result, and Adopt makes that result the
 * session's own. File opens on demand and recovers an interrupted write, leaving the report in
 * m_pendingRecovery for Select or OpenForAction to hand out once. When OpenForAction has to open
 * the file, it reads the bytes again and compares them with those shown before the action may go
 * on.
 */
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

// The bytes a catalogue shows: every Current of every patch, in catalogue order.
struct ShownBytes {
    std::vector<HexText> Changes;
    std::vector<std::string> Options;

    // Copies the texts flat, without patch numbers, so two of these compare meaningfully just when
    // taken from the same catalogue.
    explicit ShownBytes(const Catalogue& catalogue) {
        for (const TPatchRec& patch : catalogue.PatchRecs) {
            ForEachChange(patch, [&](const TChangeRec& change) { Changes.push_back(change.Current); });
            for (const TDataRec& block : patch.Data)
                for (const TOptionsType& option : block.Options) Options.push_back(option.Current);
        }
    }

    bool operator==(const ShownBytes& other) const {
        // The form of std::equal with both ends also compares lengths, so a longer list is not
        // mistaken for an equal one.
        return std::equal(Changes.begin(), Changes.end(), other.Changes.begin(), other.Changes.end(),
                          [](const HexText& a, const HexText& b) { return SameHexText(a, b); }) &&
               std::equal(Options.begin(), Options.end(), other.Options.begin(), other.Options.end(),
                          [](const std::string& a, const std::string& b) {
                              return SameHexText(std::string_view(a), std::string_view(b));
                          });
    }
};

}  // namespace

FirmwareSession::FirmwareSession(SessionFolders folders, FileHold hold, HistorySettings history)
    : m_folders(std::move(folders)), m_hold(hold), m_history(std::move(history)) {}

FirmwareSession::~FirmwareSession() = default;

RecoveryReport FirmwareSession::Select(const std::filesystem::path& firmware) {
    Clear();
    m_path = firmware;
    // Called for its effect: it opens m_file and fills m_pendingRecovery, which Clear has just
    // emptied.
    File();
    RecoveryReport recovery = std::exchange(m_pendingRecovery, {});
    try {
        m_identity = IdentifyFirmware(*m_file, m_folders.Definitions);
    } catch (...) {
        // The file is let go under either hold, so a failed selection does not keep it locked.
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
        // A stop requested after the patches were read skips the conflict search; ConflictsFound
        // then stays false.
        if (findConflicts && (!control || !control->Stop.stop_requested())) {
            built.Conflicts = FindConflicts(built.Patches.PatchRecs);
            built.ConflictsFound = true;
        }
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        // Stored, not thrown, so the patches read before the failure reach Adopt. A cancelled
        // build passes through above and gives no result.
        built.Failure = std::current_exception();
    }
    return built;
}

void FirmwareSession::Adopt(BuiltCatalogue built) {
    // Taken over before the failure is thrown, so the session then shows what could be read.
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
    // Just the version is replaced; no file is opened, and a later File() call opens the path set
    // above.
    m_identity.Version = version;
    m_conflicts = FindConflicts(m_catalogue.PatchRecs);
    m_conflictsFound = true;
    ForgetSearch();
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

FirmwareFile& FirmwareSession::File() {
    if (!m_file) {
        // Must be in place before recovery, which works on m_file and whose callback asks it for
        // its size.
        m_file.emplace(FirmwareFile::Open(m_path));
        // A write undone here takes its history record with it, whether or not the history is on now.
        m_pendingRecovery = RecoverFirmware(
            *m_file, m_path, [this](uint64_t journalId) { CutHistoryRecord(m_path, m_file->Size(), journalId); });
    }
    return *m_file;
}

void FirmwareSession::Release() {
    if (!m_file) return;
    // Moved out before Close, so the session no longer holds the file even when Close throws.
    FirmwareFile file = std::move(*m_file);
    m_file.reset();
    file.Close();
}

bool FirmwareSession::OpenForAction(ActionResult& result) {
    m_facts.clear();  // the states are read again or written from here on
    if (m_file) {
        // An already held file skips the comparison below; a recovery found by an earlier File()
        // call is told now.
        result.Recovery = std::exchange(m_pendingRecovery, {});
        return true;
    }
    File();
    result.Recovery = std::exchange(m_pendingRecovery, {});
    // The user decided on what the catalogue showed; another program may have written since.
    const ShownBytes shown(m_catalogue);
    // Reads into the records that shown was copied from, so the copy has to come first.
    const auto unread = ReadPresentBytes(*m_file, m_catalogue.PatchRecs, true, BuildSettings{});
    // After a failure at Index 3, patches 0 to 2 have new bytes and get their installed flag
    // checked before the error is thrown.
    for (std::size_t i = 0; i < (unread ? unread->Index : m_catalogue.PatchRecs.size()); ++i)
        CheckSetted(m_catalogue.PatchRecs[i]);
    if (unread) throw InOutError(unread->Code);
    if (ShownBytes(m_catalogue) == shown) return true;
    // The catalogue already holds the new bytes at this point, so the caller can show them and
    // must not write.
    result.ChangedOutside = true;
    return false;
}

}  // namespace tessolan
