#include "text/text_file.h"

#include <fstream>

#include "text/errors.h"

namespace tessolan {

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) throw InOutError(kErrFileNotFound);
    if (std::filesystem::is_directory(status)) throw InOutError(kErrAccessDenied);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InOutError(kErrAccessDenied);
    // One read of the whole file: patch files with embedded data run to megabytes.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) throw InOutError(kErrAccessDenied);
    in.seekg(0);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), size);
    if (in.gcount() != size) throw InOutError(kErrReadBeyondEnd);
    return bytes;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

}  // namespace tessolan
