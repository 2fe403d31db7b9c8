#include <string>
#include <unordered_map>

#include "catalogue/obsolete_patches.h"
#include "text/text_utils.h"

namespace tessolan {

namespace {

// Greatest upper-cased version per upper-cased key. std::string compares bytes as unsigned
// values and a proper prefix is the smaller, which is the ordinal order the test needs.
using GreatestVersions = std::unordered_map<std::string, std::string>;

void Note(GreatestVersions& greatest, const std::string& key, const std::string& version) {
    auto [it, added] = greatest.try_emplace(key, version);
    if (!added && it->second < version) it->second = version;
}

}  // namespace

// Patch i is obsolete when some j sharing its id or title has a greater version; that holds exactly
// when the greatest version among those sharing its id, or among those sharing its title, is greater.
std::vector<bool> FindObsoletePatches(const std::vector<TPatchRec>& patches) {
    std::vector<std::string> ids, titles, versions;
    ids.reserve(patches.size());
    titles.reserve(patches.size());
    versions.reserve(patches.size());
    GreatestVersions byId, byTitle;
    for (const TPatchRec& patch : patches) {
        ids.push_back(UpperText(patch.Id));
        titles.push_back(UpperText(patch.Title));
        versions.push_back(UpperText(patch.Version));
        Note(byId, ids.back(), versions.back());
        Note(byTitle, titles.back(), versions.back());
    }
    std::vector<bool> obsolete(patches.size());
    for (std::size_t i = 0; i < patches.size(); ++i)
        obsolete[i] = versions[i] < byId.at(ids[i]) || versions[i] < byTitle.at(titles[i]);
    return obsolete;
}

}  // namespace tessolan
