/*
 * Works out which folder contents a power cut after a given number of recorded calls could leave.
 * Unflushed picks the calls still at risk, Combinations gives each of them a fate, and Replay
 * rebuilds the folder from its starting state for each choice. The three share one cut and one
 * ascending list of call indexes, and a fate belongs to the call at the same place in that list.
 */
#include "operations/power_cut_states.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string_view>

namespace tessolan::test {

namespace {

// These calls wait for a flush of the folder; flushing the file itself does not put its name on
// disk in this model.
bool ChangesNames(const FileOp& op) {
    return op.What == FileOp::Create || op.What == FileOp::Unlink || op.What == FileOp::Rename;
}

// The fate of a call is how much of it reached the disk, from 0 (lost) to FateCount - 1 (kept): for a
// write, how many of its first bytes.
std::size_t FateCount(const FileOp& op) {
    return op.What == FileOp::Write ? op.Bytes.size() + 1 : 2;
}
using Fates = std::vector<std::size_t>;  // a fate for each unflushed call

// The calls before cut that no flush before cut covers.
std::vector<std::size_t> Unflushed(const FolderRecording& recording, std::size_t cut) {
    std::map<int, std::size_t> lastFlush;  // file or kFolder -> index of its last flush before cut
    for (std::size_t i = 0; i < cut; ++i)
        if (recording.Ops[i].What == FileOp::Sync) lastFlush[recording.Ops[i].File] = i;
    std::vector<std::size_t> unflushed;
    for (std::size_t i = 0; i < cut; ++i) {
        const FileOp& op = recording.Ops[i];
        if (op.What == FileOp::Sync) continue;
        const auto flush = lastFlush.find(ChangesNames(op) ? kFolder : op.File);
        // A flush covers only what came before it. For write, flush, write and a cut of 3, the
        // last flush is at 1, so call 0 is covered and call 2 is not; with a cut of 1, call 0 is
        // still at risk.
        if (flush == lastFlush.end() || flush->second < i) unflushed.push_back(i);
    }
    return unflushed;
}

// The folder after the first cut calls, each unflushed one (by its place in unflushed) with its fate.
FolderFiles Replay(const FolderRecording& recording, std::size_t cut, const std::vector<std::size_t>& unflushed,
                   const Fates& fates) {
    std::map<std::string, int> names = recording.Names;
    std::map<int, std::string> contents = recording.Contents;
    std::size_t next = 0;
    for (std::size_t i = 0; i < cut; ++i) {
        const FileOp& op = recording.Ops[i];
        // The list is ascending, so one cursor is enough to pair calls with fates. A call not in
        // it gets its highest fate, fully kept.
        const bool chosen = next < unflushed.size() && unflushed[next] == i;
        const std::size_t fate = chosen ? fates[next++] : FateCount(op) - 1;
        if (fate == 0) continue;
        switch (op.What) {
        case FileOp::Create: names[op.Name] = op.File; break;
        case FileOp::Write: {
            const std::string_view bytes = std::string_view(op.Bytes).substr(0, fate);
            std::string& content = contents[op.File];
            const auto offset = static_cast<std::size_t>(op.Offset);
            // An earlier extending write may be lost, leaving a gap: 2 bytes at 66 in a 64-byte
            // file grow it to 68 with zeros at 64 and 65. Without this, replace would throw for an
            // offset past the end.
            if (content.size() < offset + bytes.size()) content.resize(offset + bytes.size(), '\0');
            content.replace(offset, bytes.size(), bytes);
            break;
        }
        case FileOp::Truncate: contents[op.File].resize(static_cast<std::size_t>(op.Offset), '\0'); break;
        case FileOp::Sync: break;
        case FileOp::Unlink: names.erase(op.Name); break;
        case FileOp::Rename:
            // The old name is missing when its creation was lost; the rename then does nothing and
            // the target keeps its file.
            if (const auto it = names.find(op.Name); it != names.end()) {
                const int file = it->second;
                names.erase(it);
                names[op.NewName] = file;
            }
            break;
        }
    }
    FolderFiles files;
    // A file whose creation was lost may have contents but no name, and so does not appear; one
    // created but never written comes out empty.
    for (const auto& [name, file] : names) files[name] = contents[file];
    return files;
}

// Which combinations of fates to try.
std::vector<Fates> Combinations(const FolderRecording& recording, const std::vector<std::size_t>& unflushed,
                                std::size_t cut) {
    std::vector<std::size_t> counts;
    std::size_t total = 1;
    for (const std::size_t i : unflushed) {
        counts.push_back(FateCount(recording.Ops[i]));
        // Capped at one past the limit, which is enough to tell "too many" and keeps the product
        // from overflowing.
        total = std::min(total * counts.back(), kExhaustiveStates + 1);
    }
    std::vector<Fates> combinations;
    if (total <= kExhaustiveStates) {
        Fates fates(unflushed.size(), 0);
        for (std::size_t n = 0; n < total; ++n) {
            combinations.push_back(fates);
            // Counts like an odometer, first digit fastest. Counts of 2 and 3 give 00, 10, 01, 11,
            // 02, 12.
            for (std::size_t k = 0; k < fates.size() && ++fates[k] == counts[k]; ++k) fates[k] = 0;
        }
        return combinations;
    }
    for (std::size_t kept = 0; kept <= unflushed.size(); ++kept) {
        Fates& fates = combinations.emplace_back(unflushed.size(), 0);
        for (std::size_t k = 0; k < kept; ++k) fates[k] = counts[k] - 1;
    }
    // Seeded with the cut, so a repeated call draws the same sample.
    std::mt19937 random(static_cast<std::mt19937::result_type>(cut));
    for (std::size_t n = 0; n < kSampledStates; ++n) {
        Fates& fates = combinations.emplace_back();
        for (const std::size_t count : counts)
            fates.push_back(std::uniform_int_distribution<std::size_t>(0, count - 1)(random));
    }
    return combinations;
}

std::string Told(const FolderRecording& recording, std::size_t cut, const std::vector<std::size_t>& unflushed,
                 const Fates& fates) {
    std::string how = "cut after " + std::to_string(cut) + " calls";
    if (cut > 0) how += " (the last: " + Describe(recording, recording.Ops[cut - 1]) + ")";
    if (unflushed.empty()) return how + ", everything flushed";
    how += "; not flushed:";
    for (std::size_t k = 0; k < unflushed.size(); ++k) {
        const FileOp& op = recording.Ops[unflushed[k]];
        how += "\n  " + Describe(recording, op) + ": ";
        if (fates[k] == 0) {
            how += "lost";
        } else if (fates[k] == FateCount(op) - 1) {
            how += "kept";
        } else {
            // Only a write gets here, as the other calls have just the fates 0 and 1.
            how += "its first " + std::to_string(fates[k]) + " of " + std::to_string(op.Bytes.size()) + " bytes kept";
        }
    }
    return how;
}

}  // namespace

std::vector<CrashState> CrashStatesAt(const FolderRecording& recording, std::size_t cut) {
    const std::vector<std::size_t> unflushed = Unflushed(recording, cut);
    std::vector<CrashState> states;
    std::set<FolderFiles> seen;
    for (const Fates& fates : Combinations(recording, unflushed, cut)) {
        FolderFiles files = Replay(recording, cut, unflushed, fates);
        // Different fates can give equal folders, as when a write repeats the bytes already there;
        // the first one found supplies How.
        if (seen.insert(files).second) states.push_back({std::move(files), Told(recording, cut, unflushed, fates)});
    }
    return states;
}

FolderFiles ReplayEverything(const FolderRecording& recording) {
    return Replay(recording, recording.Ops.size(), {}, {});
}

}  // namespace tessolan::test
