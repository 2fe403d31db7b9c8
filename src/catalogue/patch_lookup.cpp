/*
 * Answers look-ups from two hash maps that hold positions in the patch list, not the patches
 * themselves. Find collects the hits of the number reading and of both maps into one list.
 * Positions go stale if the patch list is reordered or shortened later, so the object must then be
 * built anew.
 */
#include "catalogue/patch_lookup.h"

#include <algorithm>

#include "text/text_utils.h"

namespace tessolan {

namespace {

// The index a name writes as std::to_string would: decimal digits, no sign, no leading zero.
bool ParseIndex(std::string_view name, std::size_t count, std::size_t& index) {
    // At most 18 digits keep value below 10^18, which a 64-bit size_t holds without overflow. "0"
    // passes, "07" does not.
    if (name.empty() || name.size() > 18 || (name.size() > 1 && name.front() == '0')) return false;
    std::size_t value = 0;
    for (const char c : name) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    index = value;
    return value < count;
}

}  // namespace

PatchLookup::PatchLookup(const std::vector<TPatchRec>& patches) : m_count(patches.size()) {
    for (std::size_t i = 0; i < patches.size(); ++i) {
        m_byId[UpperText(patches[i].Id)].push_back(static_cast<uint32_t>(i));
        m_byTitle[patches[i].Title].push_back(static_cast<uint32_t>(i));
    }
}

std::vector<std::size_t> PatchLookup::Find(std::string_view name) const {
    std::vector<std::size_t> found;
    if (std::size_t index = 0; ParseIndex(name, m_count, index)) found.push_back(index);
    if (const auto it = m_byId.find(UpperText(name)); it != m_byId.end()) found.insert(found.end(), it->second.begin(), it->second.end());
    if (const auto it = m_byTitle.find(std::string(name)); it != m_byTitle.end())
        found.insert(found.end(), it->second.begin(), it->second.end());
    // A patch at index 5 titled "5" is found twice; unique drops only neighbouring repeats, so the
    // sort must come first.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace tessolan
