#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "text/errors.h"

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

// Why a file is not a set. Each front end words it; the core gives only the kind and its data.
enum class SetFileFault {
    Folder,            // the name is a folder's
    NotPlainFile,      // a pipe, a device, ...: what could keep the reader waiting or never end
    TooLarge,          // larger than kMaxSetFileBytes
    NotJson,           // a syntax error at Line, Column
    NumberOutOfRange,  // a number no value can hold (1e400)
    NotAnObject,       // the whole text is no object
    NoPatchList,       // no list "patches"
    EntryNotObject,    // entry Entry is no object
    MissingField,      // entry Entry has no Field
    FieldNotText,      // Field (of entry Entry; of the set when Entry is 0) is no text
    OptionsNotObject,  // entry Entry's "options" is no object
    OptionNotText,     // entry Entry's option Option has no text value
};

// The field of a set a fault names.
enum class SetField { Firmware, Patches, Id, Title, Version, Group, Options };

// The JSON key of a field, as the file writes it.
const char* SetFieldKey(SetField field) noexcept;

// Where a set file's fault is.
struct SetFileWhere {
    std::size_t Entry = 0;  // 1 for the first entry of "patches"; 0: the set itself
    SetField Field = SetField::Patches;
    std::string Option = {};  // Windows-1251, for OptionNotText
    std::size_t Line = 0;
    std::size_t Column = 0;  // with Line, for NotJson; 0: not known
};

// A file that is not a set, with what is wrong and where. what() is only a tag for logs: the front
// ends word the fault from Fault() and its data.
class SetFileError : public TessolanError {
public:
    using Where = SetFileWhere;
    explicit SetFileError(SetFileFault fault, Where where = {});
    SetFileFault Fault() const noexcept { return m_fault; }
    const Where& At() const noexcept { return m_where; }
    // The file read; empty when the text came without one (PatchSetFromJson).
    const std::filesystem::path& File() const noexcept { return m_file; }
    void SetFile(std::filesystem::path file) { m_file = std::move(file); }

private:
    SetFileFault m_fault;
    Where m_where;
    std::filesystem::path m_file;
};

// Reads a set file's text. Throws SetFileError when the text is not JSON, holds a number no JSON
// value can hold (1e400), or is not of the shape above ("firmware" and each entry's "title",
// "version", "group" and "options" may be missing; "id" may not); the JSON reader's own exceptions
// never leave it.
PatchSet PatchSetFromJson(const std::string& utf8);

// The largest set file read. A saved set holds one entry per installed patch, a few hundred bytes
// each, so this is room for tens of thousands of patches, while what a wrong file can cost stays
// bounded.
inline constexpr std::size_t kMaxSetFileBytes = std::size_t{16} << 20;

// Reads a set file, which must be a plain file (or a link to one) of at most kMaxSetFileBytes; it is
// opened without waiting, so a pipe or device in its place is refused at once, and nothing of it is
// read when it is too large. Throws InOutError when it cannot be opened or read (2 when nothing of
// that name is there), SetFileError naming file for a folder, anything else that is no plain file,
// a file that is too large, and a text that is not a set (PatchSetFromJson).
PatchSet ReadPatchSetFile(const std::filesystem::path& file);

// Why a part of a set entry is left out; the front ends word it.
struct SetProblem {
    enum class Kind {
        NoPatch,   // no patch with the entry's id has data for this firmware
        NoOption,  // the patch has no option Option
        NoValue,   // the option Option has no value Value
    };
    Kind What = Kind::NoPatch;
    std::string Option = {};  // Windows-1251
    std::string Value = {};
    bool operator==(const SetProblem&) const = default;
};

// What one entry of a set means for this catalogue.
struct SetEntryPlan {
    int32_t PatchIndex = -1;         // the patch with the entry's id (letter case ignored) and
                                     // the greatest version; -1 when the catalogue has none
    std::vector<std::string> Shown;  // the option values to write (see OptionsShownValues)
    std::vector<SetProblem> Problems;
};

// Resolves every entry: the patch, and each option by its title and the value by its name (or by
// its bytes, letter case ignored). An option or value the patch does not have is a problem of the
// entry and is left as it is.
std::vector<SetEntryPlan> ResolvePatchSet(const Catalogue& catalogue, const PatchSet& set);

// Whether an entry is as the set wants it: its patch installed and every option it names showing
// the chosen value. An entry with problems never is.
bool EntryApplied(const Catalogue& catalogue, const SetEntry& entry, const SetEntryPlan& plan);

}  // namespace tessolan
