#pragma once

#include <string>

// What the program says instead of opening its window (--version, --help, a wrong command line):
// on the console it was started from, on stderr for a failure, else (a Windows window program
// started without one) in a message box. utf8 ends with a newline.
void SayToUser(const std::string& utf8, bool failure);
