#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "firmware/journal.h"
#include "firmware/journaled_write.h"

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
// flushes. The rows are written all or nothing, through the journal (WriteJournaled) after a
// leftover journal was rolled back (RecoverFirmware, whose report is returned). The values are
// checked first, so a text that is not hexadecimal, or a value that would start past the end of
// the file, writes nothing.
// Throws TessolanError (InOutError, ConversionError, JournalError) on failure: what was written is
// put back (or, when even that fails, restored by the next open, as the text says), options not yet
// read back keep their previous Current; Button6 then stays enabled.
RecoveryReport WriteOptions(Catalogue& catalogue, const std::filesystem::path& firmwarePath, int32_t patchIndex,
                            const std::vector<std::string>& shown, const WriteHook& hook = {});

// ListOCustomDrawItem's rule: "Да" is drawn on InstalledColor, "Нет" on PendingColor, anything
// else on the list's normal background.
enum class OptionRowBackground { Normal, Installed, Pending };
OptionRowBackground OptionRowColor(const std::string& shown);

}  // namespace tessolan
