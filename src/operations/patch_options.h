#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace tessolan {

// The options list of one patch works on the options of its first data block; row i of the list
// shows option i, and its shown value is a name of that option's Names or empty.

// Shown values for FillOptionsList: per option, the name of the first value equal to Current
// (letter case ignored), or "" when none is.
std::vector<std::string> OptionsShownValues(const Catalogue& catalogue, int32_t patchIndex);

// ComboBox1Change's comparison: a row whose shown value names a value (first equal name,
// case-sensitive) differs when Current is not that value (letter case ignored); rows naming none
// are passed over. Returns whether Button6 is enabled: true when any row differs.
bool OptionsDiffer(const Catalogue& catalogue, int32_t patchIndex, const std::vector<std::string>& shown);

// Button6Click: writes every row whose shown value names a value (one positioned write per row)
// and sets its Current to that value, then reads back Current of every option of every patch and
// flushes. The values to write are checked first, so a text that is not hexadecimal writes nothing.
// Throws TessolanError (InOutError, ConversionError) on failure: rows written before stay written,
// options not yet read back keep their previous Current; Button6 then stays enabled.
void WriteOptions(Catalogue& catalogue, const std::filesystem::path& firmwarePath, int32_t patchIndex,
                  const std::vector<std::string>& shown);

// ListOCustomDrawItem's rule: "Да" is drawn on InstalledColor, "Нет" on PendingColor, anything
// else on the list's normal background.
enum class OptionRowBackground { Normal, Installed, Pending };
OptionRowBackground OptionRowColor(const std::string& shown);

}  // namespace tessolan
