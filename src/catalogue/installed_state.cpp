#include "catalogue/installed_state.h"

namespace tessolan {

namespace {

bool ChangeIsPresent(const TChangeRec& change) { return EqualNoCase(change.To, change.Current); }

}  // namespace

void CheckSetted(TPatchRec& patch) {
    bool installed = true;
    for (const TDataRec& block : patch.Data) {
        for (const TChangeRec& change : block.Changes) installed = installed && ChangeIsPresent(change);
        for (const TRespackRec& pack : block.Respacks)
            for (const TChangeRec& change : pack.Changes) installed = installed && ChangeIsPresent(change);
    }
    patch.Installed = installed;
}

}  // namespace tessolan
