/*
 * Sends the text to stderr or stdout, up to its first null character.
 */
#include <cstdio>

#include "program_output.h"

void SayToUser(const std::string& utf8, bool failure) {
    std::fputs(utf8.c_str(), failure ? stderr : stdout);
}
