#pragma once

// The floor every catalogue measurement is compared with: the cheapest sensible way to read the
// bytes a build reads, with none of the program's own design. Walk the folders, read every file
// whole into one reused buffer, read the firmware once, front to back, through the same buffer.
// Shared by the floor program (floor.cpp) and the benchmarks. POSIX only, like the benchmarks.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tessolan::bench {

class FloorReader {
public:
    uint64_t Sum = 0;  // what was read, summed up so that nothing can be left out
    uint64_t Files = 0;
    uint64_t Bytes = 0;

    // The whole file into the buffer (grown when too small); false when it cannot be opened.
    bool ReadWhole(const char* path) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) > m_buffer.size())
            m_buffer.resize(static_cast<std::size_t>(st.st_size));
        for (ssize_t n; (n = ::read(fd, m_buffer.data(), m_buffer.size())) > 0;) Note(static_cast<std::size_t>(n));
        ::close(fd);
        ++Files;
        return true;
    }

    // Every file under folder, at any depth.
    void Walk(const std::string& folder) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return;
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            const std::string path = folder + "/" + entry->d_name;
            if (entry->d_type == DT_DIR) {
                Walk(path);
            } else {
                ReadWhole(path.c_str());
            }
        }
        ::closedir(dir);
    }

    // The open firmware front to back through the buffer; false on a read error.
    bool ReadFirmware(int fd) {
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd, m_buffer.data(), m_buffer.size(), at);
            if (n < 0) return false;
            if (n == 0) return true;
            Note(static_cast<std::size_t>(n));
            at += n;
        }
    }

    // The build's reads: FW/ and Patches/ of the program folder, then the firmware, which is held
    // open for writing as the program holds it. False when the firmware cannot be read.
    bool ReadCollection(const std::string& appDir, const std::string& firmware) {
        Walk(appDir + "/FW");
        Walk(appDir + "/Patches");
        const int fd = ::open(firmware.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return false;
        const bool read = ReadFirmware(fd);
        ::close(fd);
        return read;
    }

private:
    void Note(std::size_t n) {
        Sum += static_cast<unsigned char>(m_buffer[n - 1]) + n;
        Bytes += n;
    }

    std::vector<char> m_buffer = std::vector<char>(std::size_t{1} << 20);
};

}  // namespace tessolan::bench
