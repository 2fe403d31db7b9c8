/*
 * Builds a throwaway program folder for tests that run the command line tool on a firmware. SetUp
 * writes the firmware, its recognition entry and the patches, Run adds the firmware and folder to
 * a command, and Bytes reads the firmware back from disk. Outside the three id bytes, the byte at
 * offset i has the value i, so the right undo data can be read off a patch's offset.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/test_support.h"

namespace tessolan::test {

// FNV-1a over the whole file: enough to tell whether a firmware came back byte for byte.
inline uint64_t Checksum(const std::string& bytes) {
    uint64_t hash = 1469598103934665603ull;
    // Taking each byte as unsigned keeps values from 0x80 up from being sign-extended into the
    // high bits. The product wraps modulo 2^64.
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// A small program folder: a firmware recognised as "FW1" and four patches for it.
class OperationsCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string bytes;
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
        bytes.replace(0x10, 3, "FW1");
        WriteFile(Firmware(), bytes);
        WriteFile(m_dir / "app" / "FW" / "phone.rxt", "<x id=\"FW1\" idofs=\"10\" size=\"3\"/>\r\n");
        Patch("a.smp", "Alpha", "alpha",
              "<changes>\r\n" + Nord("0x20", "2021", "AABB") + Nord("0x30", "30", "cc") +
                  "</changes>\r\n"
                  "<respack title=\"R\">\r\n" +
                  Nord("0x40", "404142", "DDEEFF") + "</respack>\r\n");
        Patch("b.smp", "Beta", "beta", "<changes>\r\n" + Nord("0x50", "50", "11") + "</changes>\r\n");
        // Undo data that are not what the firmware holds: installing asks first.
        Patch("c.smp", "Gamma", "gamma", "<changes>\r\n" + Nord("0x60", "FFFF", "1234") + "</changes>\r\n");
        // The off bytes 7071 are what the firmware holds at 0x70, so the switch starts as off.
        Patch("d.smp", Cp("Опции"), "opts",
              "<options>\r\n<check title=\"Switch\" offset=\"0x70\" on=\"0101\" off=\"7071\"/>\r\n</options>\r\n");
    }

    void Patch(const std::string& file, const std::string& title, const std::string& id, const std::string& block) {
        WriteFile(m_dir / "app" / "Patches" / file,
                  "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<info title=\"" + title + "\" id=\"" + id +
                      "\" group=\"G\" version=\"1\">\r\n<patchdata firmware=\"FW1\">\r\n" + block + "</patchdata>\r\n");
    }
    static std::string Nord(const std::string& offset, const std::string& from, const std::string& to) {
        return "<nord offset=\"" + offset + "\" from=\"" + from + "\" to=\"" + to + "\"/>\r\n";
    }

    CliResult Run(std::vector<std::string> args, long fileSizeLimit = -1) {
        // The command must be the first argument, so args may not be empty: {"install", "alpha"}
        // becomes install, the firmware path, alpha, then --app-dir and its folder.
        args.insert(args.begin() + 1, Firmware().string());
        args.push_back("--app-dir");
        args.push_back((m_dir / "app").string());
        return RunCli(args, fileSizeLimit);
    }
    std::filesystem::path Firmware() const { return m_dir / "fw.cla"; }
    std::string Bytes() const { return ReadFile(Firmware()); }

    TempDir m_dir;
};

}  // namespace tessolan::test
