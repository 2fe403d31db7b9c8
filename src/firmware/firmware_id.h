#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessolan {

class FirmwareFile;

// Where the firmware carries the identification text that recognised it.
struct IdentificationBytes {
    int32_t Offset = 0;
    int32_t Length = 0;  // 0 for an empty identification text, which matches any firmware
};

struct FirmwareIdentity {
    std::string Version;  // "" when no definition matches
    IdentificationBytes Id;
};

// The double-quoted value after key in lines[index], key found without regard to case. Not found
// when the index is past the end, the key is absent, or the line has no opening and closing quote.
std::optional<std::string> QuotedValueAfter(const std::vector<std::string>& lines, std::size_t index,
                                            const std::string& key);

// Whether a directory entry of FW/ is a definition file: its name ends in "rxt" or "bpf".
bool IsDefinitionFileName(const std::string& name);

// The identification offset of the definition whose id= value is on lines[index], read from the
// quoted idofs (hexadecimal, "0x" implied, a trailing "h" dropped) and size (a trailing "h" means
// hexadecimal; never used, but it must be a number) values of that line. None when either is
// missing or no number.
std::optional<int32_t> IdentificationOffset(const std::vector<std::string>& lines, std::size_t index);

// The version of the firmware at path: the id text of the first definition file in fwDir (entries
// ending in "rxt" or "bpf", sorted by name without regard to case) whose bytes match; "" when none.
// An entry with such a name that cannot be read throws FileError("Cannot open file <entry>").
std::string IdentifyFirmware(const std::filesystem::path& path, const std::filesystem::path& fwDir);
// Reads count raw bytes of the firmware at offset; "" on any failure.
using ReadChars = std::function<std::string(int32_t offset, int32_t count)>;
// The identity from bytes as read gives them: those of a file, or those a write would leave.
FirmwareIdentity IdentifyFirmware(const std::filesystem::path& fwDir, const ReadChars& read);
// The same for a firmware the caller holds open, so that a file that cannot be opened is reported
// by the caller's own open instead of reading as unrecognised. A definition whose bytes cannot be
// read (past the end of the file) does not match.
FirmwareIdentity IdentifyFirmware(FirmwareFile& file, const std::filesystem::path& fwDir);

}  // namespace tessolan
