#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "patchdef/patch_rec.h"

namespace tessolan {

// The patches of a catalogue by the names a user gives them: the catalogue index in decimal, the
// Id (letter case ignored, as UpperText compares) or the Title (exactly). Built once, so that naming
// many patches costs one look-up per name instead of a pass over the catalogue.
class PatchLookup {
public:
    explicit PatchLookup(const std::vector<TPatchRec>& patches);

    // Every patch the Windows-1251 name designates, in index order, each once; empty when none.
    std::vector<std::size_t> Find(std::string_view name) const;

private:
    using Index = std::unordered_map<std::string, std::vector<uint32_t>>;
    std::size_t m_count;
    Index m_byId;     // by UpperText(Id)
    Index m_byTitle;  // by Title
};

}  // namespace tessolan
