#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/conflicts.h"
#include "operations/apply_questions.h"
#include "patchdef/patch_rec.h"

namespace tessolan {

// What the window adds to an Apply's questions: where the undo data differ, and which marked
// patches fight over the same bytes.

// Lines for below the undo-data question of patches[index]: up to five own changes of its first
// data block whose bytes last read (Current) differ from From, letter case ignored, each with the
// expected and the found bytes and the installed patches whose written bytes stand there; then how
// many more differ. Starts with an empty line; "" when nothing differs.
std::string UndoMismatchDetails(const std::vector<TPatchRec>& patches, std::size_t index);

// The question before installing patch later, which conflicts with other (marked too, or installed).
std::string ConflictQuestionText(const TPatchRec& later, const TPatchRec& other, bool otherInstalled);

// Asks once per conflicting pair in which a pending installation meets another pending installation
// or an installed patch that is not marked for removal, in the order of the later patch (the
// installation; of two installations the one with the higher index). No skips the later patch, and
// a skipped patch is asked about no more. Pending patches listed in removePresent install nothing.
// Returns, for every patch, the conflict that skips it (With < 0: none).
struct ConflictSkip {
    int32_t With = -1;           // the patch it conflicts with
    bool WithInstalled = false;  // that patch was installed (else it was marked too)
    bool Skipped() const noexcept { return With >= 0; }
};
std::vector<ConflictSkip> AskConflicts(const std::vector<TPatchRec>& patches,
                                       const std::vector<PatchConflict>& conflicts,
                                       const std::vector<int32_t>& removePresent, ApplyQuestions& questions);

}  // namespace tessolan
