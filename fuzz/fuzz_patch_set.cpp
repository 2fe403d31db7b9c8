// Set files as set-apply and the window read them: any text either gives a set or is refused with
// the program's own failure, never another exception (a number out of range once ended the
// program). A set that is read is written out and read back to the same firmware and entries.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "fuzz_support.h"
#include "operations/patch_set.h"
#include "text/errors.h"

namespace {

using namespace tessolan::fuzz;

bool SameEntries(const tessolan::PatchSet& a, const tessolan::PatchSet& b) {
    if (a.Firmware != b.Firmware || a.Patches.size() != b.Patches.size()) return false;
    for (std::size_t i = 0; i < a.Patches.size(); ++i) {
        const tessolan::SetEntry& x = a.Patches[i];
        const tessolan::SetEntry& y = b.Patches[i];
        if (x.Id != y.Id || x.Title != y.Title || x.Version != y.Version || x.Group != y.Group) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tessolan::PatchSet set;
    try {
        set = tessolan::PatchSetFromJson(text);
    } catch (const tessolan::TessolanError&) {
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail("a set file was refused with an exception of another kind");
    }
    try {
        Check(SameEntries(tessolan::PatchSetFromJson(tessolan::PatchSetToJson(set)), set),
              "a set written out reads back different");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail("a set written out cannot be read back");
    }
    return 0;
}
