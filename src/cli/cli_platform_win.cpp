#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <string>

#include "cli_platform.h"

namespace tessolan::cli {

namespace {

// UTF-8 in, UTF-16 out to the console: the console's code page then does not matter.
class ConsoleOutput : public std::streambuf {
public:
    explicit ConsoleOutput(HANDLE console) : m_console(console) {}
    ~ConsoleOutput() override { Flush(true); }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        m_pending += traits_type::to_char_type(c);
        if (c == '\n') Flush(false);
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        m_pending.append(text, static_cast<std::size_t>(count));
        Flush(false);
        return count;
    }
    int sync() override { return Flush(false) ? 0 : -1; }

private:
    // Writes what is pending, but for a character whose bytes have not all come (unless all).
    bool Flush(bool all) {
        std::size_t whole = m_pending.size();
        if (!all) {
            // Back to the start of the last character; keep it when it is incomplete.
            std::size_t start = whole;
            while (start > 0 && (static_cast<unsigned char>(m_pending[start - 1]) & 0xC0) == 0x80) --start;
            if (start > 0) {
                const auto lead = static_cast<unsigned char>(m_pending[start - 1]);
                const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                if (whole - (start - 1) < length) whole = start - 1;
            }
        }
        if (whole == 0) return true;
        const int size = ::MultiByteToWideChar(CP_UTF8, 0, m_pending.data(), static_cast<int>(whole), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
        if (size > 0) ::MultiByteToWideChar(CP_UTF8, 0, m_pending.data(), static_cast<int>(whole), wide.data(), size);
        m_pending.erase(0, whole);
        DWORD written = 0;
        return wide.empty() ||
               ::WriteConsoleW(m_console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
    }

    HANDLE m_console;
    std::string m_pending;
};

}  // namespace

void PrepareProcess() {
    ::SetConsoleOutputCP(CP_UTF8);  // for what still goes through the C library
}

std::filesystem::path ExecutableFile() {
    // The wide module name keeps every character of the folder, whatever the ANSI code page.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name);
        }
        name.resize(name.size() * 2);
    }
}

std::filesystem::path EnvironmentPath(const char* name) {
    const std::wstring wideName(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = ::_wgetenv(wideName.c_str());
    if (value == nullptr) return {};
    return std::filesystem::path(value);
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    // argv holds the arguments in the ANSI code page, which loses every character outside it: they
    // are taken from the wide command line instead.
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv, argv + argc);
    for (int i = 0; i < count; ++i) {
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(size > 0 ? static_cast<std::size_t>(size) : 1u, '\0');
        if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
        arg.resize(arg.size() - 1);  // the terminating zero
        args.push_back(std::move(arg));
    }
    ::LocalFree(wide);
    return args;
}

bool IsFileSizeLimit(int /*code*/) {
    return false;  // no such limit; error 27 means something else here
}

std::unique_ptr<std::streambuf> ConsoleBuffer(int stream) {
    const HANDLE handle = ::GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !::GetConsoleMode(handle, &mode)) return nullptr;
    return std::make_unique<ConsoleOutput>(handle);
}

}  // namespace tessolan::cli
