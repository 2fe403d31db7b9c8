#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "firmware/journal.h"
#include "firmware/journaled_write.h"
#include "text/hex_byte_text.h"

namespace tessolan {

// The options of a patch are those of its first data block. A shown value stands for one option:
// a name of that option's Names, or empty for none.

// The shown value of every option of the patch: the name of the first value equal to Current
// (letter case ignored), or "" when none is.
std::vector<std::string> OptionsShownValues(const Catalogue& catalogue, int32_t patchIndex);

// Whether writing the shown values would change anything: true when some option whose shown value
// names a value (first equal name, case-sensitive) has a Current other than that value (letter case
// ignored); options whose shown value names none are passed over.
bool OptionsDiffer(const Catalogue& catalogue, int32_t patchIndex, const std::vector<std::string>& shown);

// The writes of the shown values: one range per option whose shown value names a value, in option
// order. Throws ConversionError for a value that is not hexadecimal.
WriteUnit OptionWrites(const TPatchRec& patch, const std::vector<std::string>& shown);

// Current of every option of every patch, read with read(offset, count) (hex text), count being the
// byte count of the option's first value.
template <typename Read>
void ReadOptionsBack(Catalogue& catalogue, Read&& read) {
    for (TPatchRec& each : catalogue.PatchRecs)
        for (TOptionsType& option : FirstBlockOptions(each))
            option.Current = option.Values.empty() ? std::string()
                                                   : read(option.Offset, HexByteCount(option.Values.front()));
}

// Writes every option whose shown value names a value (one positioned write per option) and sets
// its Current to that value, then reads back Current of every option of every patch and flushes.
// The options are written all or nothing, through the journal (WriteJournaled), into a firmware held
// open after its recovery (RecoverFirmware), which stays open. The values are checked
// first, so a text that is not hexadecimal, or a value that would start past the end of the file,
// writes nothing.
// Throws TessolanError (InOutError, ConversionError, JournalError) on failure: what was written is
// put back (or, when even that fails, restored by the next open, as the text says), options not yet
// read back keep their previous Current.
void WriteOptions(Catalogue& catalogue, FirmwareFile& firmware, const std::filesystem::path& firmwarePath,
                  int32_t patchIndex, const std::vector<std::string>& shown, const WriteHook& hook = {},
                  const CommitStep& commit = {}, const PrepareStep& prepare = {});

// The background an option is shown on, by its shown value: "Да" on the installed colour, "Нет" on
// the pending colour, anything else on the normal background.
enum class OptionRowBackground { Normal, Installed, Pending };
OptionRowBackground OptionRowColor(const std::string& shown);

}  // namespace tessolan
