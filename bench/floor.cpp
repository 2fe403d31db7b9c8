// The floors that bench/compare-floor times tessolan-cli against: the cheapest sensible way to read
// (and write) the same bytes, with none of the program's own design (see floor_reader.h).
//
//   floor list APP_DIR FIRMWARE          reads every file of APP_DIR/FW and APP_DIR/Patches whole
//                                         into one reused buffer, then the firmware once
//   floor apply APP_DIR FIRMWARE WRITES  the same, then the writes listed in WRITES (records of a
//                                         little-endian 32-bit offset, a 32-bit length and the bytes),
//                                         one positioned write each, and one flush
//
// Prints a checksum of what it read, so that nothing can be left out.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "floor_reader.h"

namespace {

uint32_t LittleEndian32(const char* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

bool ReadAll(const char* path, std::vector<char>& bytes) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return false;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    const bool read = ::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return read;
}

}  // namespace

int main(int argc, char** argv) {
    const bool apply = argc == 5 && std::strcmp(argv[1], "apply") == 0;
    if (!apply && !(argc == 4 && std::strcmp(argv[1], "list") == 0)) {
        std::fprintf(stderr, "usage: floor list APP_DIR FIRMWARE | floor apply APP_DIR FIRMWARE WRITES\n");
        return 2;
    }
    tessolan::bench::FloorReader reader;
    if (!reader.ReadCollection(argv[2], argv[3])) {
        std::perror(argv[3]);
        return 1;
    }
    if (apply) {
        std::vector<char> writes;
        if (!ReadAll(argv[4], writes)) {
            std::perror(argv[4]);
            return 1;
        }
        const int fw = ::open(argv[3], O_RDWR | O_CLOEXEC);
        if (fw < 0) return 1;
        for (std::size_t at = 0; at + 8 <= writes.size();) {
            const uint32_t offset = LittleEndian32(writes.data() + at);
            const uint32_t length = LittleEndian32(writes.data() + at + 4);
            if (::pwrite(fw, writes.data() + at + 8, length, offset) != static_cast<ssize_t>(length)) return 1;
            at += 8 + length;
        }
        if (::fsync(fw) != 0 || ::close(fw) != 0) return 1;
    }
    std::printf("%llu files, %llu bytes, checksum %llu\n", static_cast<unsigned long long>(reader.Files),
                static_cast<unsigned long long>(reader.Bytes), static_cast<unsigned long long>(reader.Sum));
    return 0;
}
