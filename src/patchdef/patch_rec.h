#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/hex_text.h"

// In-memory form of one patch definition file. Texts are Windows-1251 as written in the file;
// hex byte texts are two digits per byte (file texts keep their case, firmware texts are upper-case).
namespace tessolan {

struct TAuthorRec {
    std::string Nickname;
    std::string FullName;
    std::string Status;
    std::string Email;
    std::string Www;
    std::string Icq;

    bool operator==(const TAuthorRec&) const = default;
};

struct TChangeRec {
    int32_t Offset = 0;
    HexText From;     // unpatched bytes, written back on removal
    HexText To;       // patched bytes; their count is the size of the change
    HexText Current;  // bytes now in the firmware, as many as To describes

    bool operator==(const TChangeRec&) const = default;
};

struct TRespackRec {
    std::string Title;
    std::vector<TChangeRec> Changes;

    bool operator==(const TRespackRec&) const = default;
};

struct TResmapRec {
    int32_t Offset = 0;
    std::string Title;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Count = 0;
    uint8_t Bpp = 0;

    bool operator==(const TResmapRec&) const = default;
};

struct TOptionsType {
    std::string Title;
    int32_t Offset = 0;
    std::string ValueType;
    std::vector<std::string> Names;
    std::vector<std::string> Values;  // Values[i] is written for Names[i]
    std::string Current;              // as many bytes as Values[0] describes

    bool operator==(const TOptionsType&) const = default;
};

struct TDataRec {
    std::string Firmware;
    std::vector<TChangeRec> Changes;
    std::vector<TRespackRec> Respacks;
    std::vector<TResmapRec> Resmaps;
    std::vector<TOptionsType> Options;

    bool operator==(const TDataRec&) const = default;
};

struct TPatchRec {
    std::string FileName;
    std::string Title;
    std::string Id;
    std::string Group;
    std::string Version;
    std::string Description;
    bool Installed = false;
    bool Pending = false;
    std::vector<TAuthorRec> Authors;
    std::vector<TDataRec> Data;

    bool operator==(const TPatchRec&) const = default;
};

// The options of a patch's first data block, the only block every option operation uses; empty
// when the patch has no data block.
inline std::span<const TOptionsType> FirstBlockOptions(const TPatchRec& patch) {
    if (patch.Data.empty()) return {};
    return patch.Data.front().Options;
}
inline std::span<TOptionsType> FirstBlockOptions(TPatchRec& patch) {
    if (patch.Data.empty()) return {};
    return patch.Data.front().Options;
}

}  // namespace tessolan
