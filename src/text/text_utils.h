#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text helpers shared by every subsystem. Texts are 8-bit Windows-1251 as read from files.
namespace tessolan {

// Upper case in Windows-1251: a-z and the Cyrillic small letters lose 0x20, small io becomes capital io.
char UpCaseChar(char c) noexcept;
std::string UpperText(std::string_view text);

// A number in upper-case hexadecimal without leading zeros ("1A2B"), and an offset as the program
// shows it: "0x1A2B", a negative one "-0x10".
std::string HexDigits(uint64_t value);
std::string HexOffset(int64_t offset);

// The text without leading and trailing space characters (tabs are kept).
std::string TrimSpaces(std::string_view text);

// Non-overlapping occurrences of pattern in text, counted from the left; 0 when either is empty.
int CountOccurrences(std::string_view pattern, std::string_view text) noexcept;

// The program's integer conversion: leading spaces skipped; decimal with one optional sign in the
// signed 32-bit range; "$", "x", "X", "0x", "0X" introduce up to 32 hex bits taken as a bit pattern.
// Anything else throws ConversionError naming the whole text.
int32_t StrToInt(std::string_view text);

// UpperText(a) == UpperText(b), without copying either text.
bool EqualNoCase(std::string_view a, std::string_view b) noexcept;

// The value of one hexadecimal digit in either letter case; -1 for any other character.
int HexDigitValue(char c) noexcept;

// Case-insensitive ordinal "less" on UpperText, ties broken by the plain bytes, so the order is total.
bool LessNoCase(std::string_view a, std::string_view b) noexcept;

// Windows-1251 <-> UTF-8, for display and for the command line's output.
std::string Cp1251ToUtf8(std::string_view text);
// Characters with no Windows-1251 form become '?'.
std::string Utf8ToCp1251(std::string_view text);

// A failure's text for display as UTF-8. Such texts mix patch-file values (Windows-1251) with file
// paths (UTF-8 on disk), and the paths stand on lines of their own: a line that is valid UTF-8 is
// kept, any other line is converted from Windows-1251.
std::string FailureTextToUtf8(std::string_view text);

}  // namespace tessolan
