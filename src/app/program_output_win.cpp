#include <windows.h>

#include <cstdio>
#include <string>

#include "program_output.h"

void SayToUser(const std::string& utf8, bool failure) {
    std::FILE* stream = failure ? stderr : stdout;
    // A window program has no console of its own: the text goes where the output was sent (a file,
    // a pipe), else into the console it was started from, else into a message box.
    if (::GetFileType(::GetStdHandle(failure ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN) {
        if (!::AttachConsole(ATTACH_PARENT_PROCESS)) {
            const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr,
                                                     0);
            std::wstring text(static_cast<std::size_t>(length), L'\0');
            ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
            ::MessageBoxW(nullptr, text.c_str(), L"Tessolan", MB_OK | (failure ? MB_ICONERROR : MB_ICONINFORMATION));
            return;
        }
        std::freopen("CONOUT$", "w", stream);
        ::SetConsoleOutputCP(CP_UTF8);
    }
    std::fputs(utf8.c_str(), stream);
}
