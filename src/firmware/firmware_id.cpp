/*
 * Recognises a firmware by comparing its bytes with the id text of the definition files in a
 * folder. The overloads taking a path or an open file wrap their way of reading in a callback and
 * hand it to the overload that walks the folder, which stops at the first match. For each
 * definition the id line is found first, then its offset is parsed, and then the firmware is read.
 */
#include "firmware/firmware_id.h"

#include <functional>

#include "firmware/firmware_file.h"
#include "text/directory_listing.h"
#include "text/errors.h"
#include "text/path_text.h"
#include "text/text_file.h"
#include "text/text_utils.h"

namespace tessolan {

std::optional<std::string> QuotedValueAfter(const std::vector<std::string>& lines, std::size_t index,
                                            const std::string& key) {
    if (index >= lines.size()) return std::nullopt;
    const std::string& line = lines[index];
    // The position found in the upper-cased copy is used on the original line, so UpperText has to
    // keep the length of the text.
    const auto keyPos = UpperText(line).find(UpperText(key));
    if (keyPos == std::string::npos) return std::nullopt;
    // The scan starts one character before the key, so a quote right before it opens the value.
    const auto open = line.find('"', keyPos == 0 ? 0 : keyPos - 1);
    if (open == std::string::npos) return std::nullopt;
    const auto close = line.find('"', open + 1);
    if (close == std::string::npos) return std::nullopt;
    // In idofs="1F0h" the quotes are at 6 and 11, so four characters from position 7 are returned.
    return line.substr(open + 1, close - open - 1);
}

namespace {

bool EndsWith(const std::string& name, std::string_view tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool IsDefinitionFileName(const std::string& name) {
    return EndsWith(name, "rxt") || EndsWith(name, "bpf");
}

std::optional<int32_t> IdentificationOffset(const std::vector<std::string>& lines, std::size_t index) {
    auto idofs = QuotedValueAfter(lines, index, "idofs");
    if (!idofs) return std::nullopt;
    if (idofs->find("0x") == std::string::npos) idofs->insert(0, "0x");
    // The last character is removed, whatever it is, once an h occurs anywhere in the value.
    // "1F0h" goes through "0x1F0h" to "0x1F0", which is 496.
    if (idofs->find('h') != std::string::npos) idofs->pop_back();
    auto size = QuotedValueAfter(lines, index, "size");
    if (!size) return std::nullopt;
    if (size->find('h') != std::string::npos) {
        size->pop_back();
        size->insert(0, "0x");
    }
    try {
        const int32_t offset = StrToInt(*idofs);
        // Converted for the exception alone: a size that is no number rejects the definition.
        StrToInt(*size);
        return offset;
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

namespace {

// The identity the definition describes when the firmware matches it.
std::optional<FirmwareIdentity> MatchDefinition(const std::vector<std::string>& lines, const ReadChars& read) {
    std::size_t index = 0;
    std::string id;
    for (; index < lines.size(); ++index) {
        if (auto value = QuotedValueAfter(lines, index, "id=")) {
            id = *value;
            break;
        }
    }
    // When no line has an id, index equals lines.size() here, and QuotedValueAfter answers that
    // with no value, so the definition does not match.
    const std::optional<int32_t> offset = IdentificationOffset(lines, index);
    if (!offset) return std::nullopt;
    const auto count = static_cast<int32_t>(std::min<std::size_t>(id.size(), INT32_MAX));
    if (read(*offset, count) != id) return std::nullopt;
    return FirmwareIdentity{id, {*offset, count}};
}

}  // namespace

FirmwareIdentity IdentifyFirmware(const std::filesystem::path& fwDir, const ReadChars& read) {
    for (const DirEntry& entry : ListDirectory(fwDir)) {
        if (!IsDefinitionFileName(entry.Name)) continue;
        std::string text;
        try {
            text = ReadWholeFile(entry.Path);
        } catch (const InOutError&) {
            // An unreadable definition ends the search instead of being skipped; otherwise a later
            // definition could be returned although this one might have matched first.
            throw CannotOpenError("Cannot open file " + entry.Path.string(), PathText(entry.Path),
                                  std::current_exception());
        }
        if (auto identity = MatchDefinition(SplitLines(text), read)) return *identity;
    }
    return {};
}

std::string IdentifyFirmware(const std::filesystem::path& path, const std::filesystem::path& fwDir) {
    return IdentifyFirmware(fwDir, [&](int32_t offset, int32_t count) { return ReadFileChars(path, offset, count); })
        .Version;
}

FirmwareIdentity IdentifyFirmware(FirmwareFile& file, const std::filesystem::path& fwDir) {
    return IdentifyFirmware(fwDir, [&](int32_t offset, int32_t count) {
        try {
            return file.ReadRaw(offset, count);
        } catch (const InOutError&) {
            return std::string();
        }
    });
}

}  // namespace tessolan
