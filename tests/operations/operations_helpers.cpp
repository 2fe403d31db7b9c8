#include "operations/operations_helpers.h"

#include "firmware/firmware_file.h"
#include "firmware/hex_bytes.h"

namespace tessolan::test {

std::string CountingBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}

TChangeRec Change(int32_t offset, std::string from, std::string to, std::string current) {
    TChangeRec change;
    change.Offset = offset;
    change.From = std::move(from);
    change.To = std::move(to);
    change.Current = std::move(current);
    return change;
}

TPatchRec PatchWith(std::string title, std::vector<TChangeRec> changes) {
    TPatchRec patch;
    patch.Title = std::move(title);
    patch.Data.emplace_back().Changes = std::move(changes);
    return patch;
}

void ReadCurrents(const std::filesystem::path& firmware, TPatchRec& patch) {
    FirmwareFile file = FirmwareFile::Open(firmware);
    auto read = [&](TChangeRec& change) {
        change.Current = ReadHexBytes(file, change.Offset, static_cast<int32_t>(change.To.size() / 2));
    };
    for (TDataRec& block : patch.Data) {
        for (TChangeRec& change : block.Changes) read(change);
        for (TRespackRec& pack : block.Respacks)
            for (TChangeRec& change : pack.Changes) read(change);
    }
    file.Close();
}

TOptionsType Option(std::string title, int32_t offset, std::vector<std::string> names, std::vector<std::string> values,
                    std::string current) {
    TOptionsType option;
    option.Title = std::move(title);
    option.Offset = offset;
    option.Names = std::move(names);
    option.Values = std::move(values);
    option.Current = std::move(current);
    return option;
}

}  // namespace tessolan::test
