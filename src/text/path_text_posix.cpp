/*
 * Names pass through byte for byte here, and only '/' separates folders.
 */
#include "text/path_text.h"

namespace tessolan {

char PathSeparator() noexcept {
    return '/';
}

bool IsPathSeparator(char c) noexcept {
    return c == '/';
}

std::string NarrowName(const std::filesystem::path::string_type& name) {
    return name;
}

}  // namespace tessolan
