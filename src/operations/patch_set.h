#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace tessolan {

// A record of the installed patches and their option values, carried from one firmware to another
// (a newer version of the same phone, say). Texts are Windows-1251 in memory, UTF-8 in the file.
struct SetOption {
    std::string Title;
    std::string Value;  // the name of the chosen value, or its hex bytes when no name matched
};
struct SetEntry {
    std::string Id;
    std::string Title;
    std::string Version;
    std::string Group;
    std::vector<SetOption> Options;
};
struct PatchSet {
    std::string Firmware;  // the version it was exported from
    std::vector<SetEntry> Patches;
};

// The installed patches of the catalogue in index order, each with every option's shown value (the
// name of the value the firmware holds) or, when no name matches, the bytes it holds.
PatchSet ExportPatchSet(const Catalogue& catalogue, const std::string& firmwareVersion);

// {"firmware": …, "patches": [{"id", "title", "version", "group", "options": {TITLE: NAME, …}}]}.
std::string PatchSetToJson(const PatchSet& set);

// Reads a set file's text. Throws TessolanError with an English message naming the fault when the
// text is not JSON or not of the shape above ("firmware" and each entry's "title", "version",
// "group" and "options" may be missing; "id" may not).
PatchSet PatchSetFromJson(const std::string& utf8);

// What one entry of a set means for this catalogue.
struct SetEntryPlan {
    int32_t PatchIndex = -1;          // the patch with the entry's id (letter case ignored) and the
                                      // greatest version; -1 when the catalogue has none
    std::vector<std::string> Shown;   // the option values to write (see OptionsShownValues)
    std::vector<std::string> Problems;  // English, Windows-1251 names quoted inside
};

// Resolves every entry: the patch, and each option by its title and the value by its name (or by
// its bytes, letter case ignored). An option or value the patch does not have is a problem of the
// entry and is left as it is.
std::vector<SetEntryPlan> ResolvePatchSet(const Catalogue& catalogue, const PatchSet& set);

}  // namespace tessolan
