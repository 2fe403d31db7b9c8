#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace tessolan {

// Every line of a text, cut at CR LF, lone LF and lone CR, as views, so that a large file is not
// copied line by line: fn(line, next) with next the offset where the following line starts. A
// last line without a break counts; a break at the very end starts no empty line. fn may return
// false to stop. The next CR and the next LF are each found with one fast search and searched again
// only once passed.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
    constexpr std::size_t kNone = std::string_view::npos;
    const auto call = [&fn](std::string_view line, std::size_t next) {
        if constexpr (std::is_same_v<std::invoke_result_t<Fn&, std::string_view, std::size_t>, bool>) {
            return fn(line, next);
        } else {
            fn(line, next);
            return true;
        }
    };
    std::size_t start = 0;
    std::size_t nextCr = text.find('\r');
    std::size_t nextLf = text.find('\n');
    while (nextCr != kNone || nextLf != kNone) {
        const std::size_t brk = std::min(nextCr, nextLf);
        std::size_t next = brk + 1;
        if (text[brk] == '\r' && nextLf == next) ++next;
        if (!call(text.substr(start, brk - start), next)) return;
        start = next;
        if (nextCr != kNone && nextCr < start) nextCr = text.find('\r', start);
        if (nextLf != kNone && nextLf < start) nextLf = text.find('\n', start);
    }
    if (start < text.size()) call(text.substr(start), text.size());
}

}  // namespace tessolan
