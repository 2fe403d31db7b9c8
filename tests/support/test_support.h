#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tessolan::test {

// A fresh folder under the system's temporary folder, removed with its contents at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);
// UTF-8 source text to Windows-1251, for Russian literals in tests.
std::string Cp(std::string_view utf8);

// The text of the exception fn throws; "no error" when it throws none.
std::string ErrorText(const std::function<void()>& fn);

// Makes a FIFO at path, a special file whose open for reading would wait for a writer. False where
// the system has none (Windows): the test then has nothing to check.
bool MakeFifo(const std::filesystem::path& path);

}  // namespace tessolan::test
