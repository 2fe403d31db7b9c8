/*
 * Words the detail lines below an undo-data question and decides, pair by pair, which pending
 * installations a conflict holds back. UndoMismatchDetails compares bytes already stored in the
 * patch records, so Current must have been read from the firmware before the call. AskConflicts
 * turns the conflicts into pairs, sorts them and asks; each No enters the skip list that later
 * pairs consult. Both take the patches as const and only hand back their result.
 */
#include "operations/apply_conflicts.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "analysis/change_check.h"
#include "text/text_utils.h"
#include "text/texts.h"

namespace tessolan {

namespace {

constexpr std::size_t kMaxListedDifferences = 5;

std::string OffsetText(int32_t offset) {
    return HexOffset(static_cast<uint32_t>(offset));
}

std::string Quoted(const std::string& title) {
    return "\"" + title + "\"";
}

// A byte text short enough for a message box line: its first 16 bytes, then "...".
std::string Shortened(const std::string& hex) {
    constexpr std::size_t kShownDigits = 32;
    // Exactly 32 digits stay whole; 34 digits (17 bytes) become the first 32 and the dots.
    return hex.size() <= kShownDigits ? hex : hex.substr(0, kShownDigits) + "...";
}

// Pending means that Installed is to be inverted, so a pending patch that is installed is a
// removal. One listed in removePresent is not installed either, but gets From bytes back, so it
// cannot collide as an installation.
bool Installs(const TPatchRec& patch, std::size_t index, const std::vector<int32_t>& removePresent) {
    return patch.Pending && !patch.Installed &&
           std::find(removePresent.begin(), removePresent.end(), static_cast<int32_t>(index)) == removePresent.end();
}

// An installed patch that is also pending is about to be removed, so it no longer counts as an
// opponent.
bool Stays(const TPatchRec& patch) {
    return patch.Installed && !patch.Pending;
}

}  // namespace

std::string UndoMismatchDetails(const std::vector<TPatchRec>& patches, std::size_t index) {
    const TPatchRec& patch = patches.at(index);
    if (patch.Data.empty()) return {};
    // The pointers refer into patches, which stays unchanged for the whole call.
    std::vector<const TChangeRec*> differing;
    for (const TChangeRec& change : patch.Data.front().Changes)
        if (!EqualNoCase(change.Current, change.From)) differing.push_back(&change);
    if (differing.empty()) return {};

    const InstalledWrites installed(patches);
    std::string text = "\r\n\r\n" + std::string(texts::kUndoDiffersHeading);
    const std::size_t listed = std::min(differing.size(), kMaxListedDifferences);
    for (std::size_t i = 0; i < listed; ++i) {
        const TChangeRec& change = *differing[i];
        text += "\r\n" + OffsetText(change.Offset) + std::string(texts::kUndoExpected) + Shortened(change.From) +
                std::string(texts::kUndoFound) + Shortened(change.Current);
        const std::vector<int32_t> inTheWay = installed.InTheWay(index, change, change.Current);
        if (!inTheWay.empty()) {
            text += texts::kUndoInTheWay;
            for (std::size_t k = 0; k < inTheWay.size(); ++k)
                text += (k == 0 ? "" : ", ") + Quoted(patches[static_cast<std::size_t>(inTheWay[k])].Title);
            text += ")";
        }
    }
    // With eight differing changes five are listed and this line reports the other 3.
    if (differing.size() > listed)
        text += "\r\n" + std::string(texts::kUndoMore) + std::to_string(differing.size() - listed);
    return text;
}

std::string ConflictQuestionText(const TPatchRec& later, const TPatchRec& other, bool otherInstalled) {
    return std::string(texts::kConflictBefore) + later.Title +
           std::string(otherInstalled ? texts::kConflictMiddleInstalled : texts::kConflictMiddle) + other.Title +
           std::string(texts::kConflictAfter) + later.Title + std::string(texts::kConflictEnd);
}

std::vector<ConflictSkip> AskConflicts(const std::vector<TPatchRec>& patches,
                                       const std::vector<PatchConflict>& conflicts,
                                       const std::vector<int32_t>& removePresent, ApplyQuestions& questions) {
    std::vector<ConflictSkip> skip(patches.size());
    struct Pair {
        std::size_t Later;
        std::size_t Other;
        bool OtherInstalled;
    };
    std::vector<Pair> pairs;
    for (const PatchConflict& conflict : conflicts) {
        const auto a = static_cast<std::size_t>(conflict.A);
        const auto b = static_cast<std::size_t>(conflict.B);
        // A negative index becomes a huge size_t in the cast, so this one comparison drops
        // negative and too large indices alike.
        if (a >= patches.size() || b >= patches.size()) continue;
        const bool installsA = Installs(patches[a], a, removePresent);
        const bool installsB = Installs(patches[b], b, removePresent);
        if (installsA && installsB) {
            // B becomes the later patch without a comparison, so the order relies on A holding the
            // lower index.
            pairs.push_back({b, a, false});
        } else if (installsB && Stays(patches[a])) {
            pairs.push_back({b, a, true});
        } else if (installsA && Stays(patches[b])) {
            // A is the one asked about even if its index is lower: B is already in the firmware,
            // and only an installation can be skipped.
            pairs.push_back({a, b, true});
        }
    }
    // Between two installations the order settles a patch's own questions before it appears as the
    // other one. With pairs (2,1) and (3,2), a No to the first skips patch 2, and the second is
    // then never asked.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
        return std::tie(x.Later, x.Other) < std::tie(y.Later, y.Other);
    });
    for (const Pair& pair : pairs) {
        // A skipped patch writes nothing, so it is in nobody's way any more.
        if (skip[pair.Later].Skipped() || skip[pair.Other].Skipped()) continue;
        // A Yes records nothing, so a patch with two conflicts is asked about the second one too.
        if (!questions.Ask({.About = ApplyQuestion::Kind::Conflict,
                            .Text = ConflictQuestionText(patches[pair.Later], patches[pair.Other], pair.OtherInstalled),
                            .PatchIndex = static_cast<int32_t>(pair.Later),
                            .Title = patches[pair.Later].Title,
                            .OtherTitle = patches[pair.Other].Title,
                            .OtherInstalled = pair.OtherInstalled}))
            skip[pair.Later] = {static_cast<int32_t>(pair.Other), pair.OtherInstalled};
    }
    return skip;
}

}  // namespace tessolan
