/*
 * Makes test collections and the plain reference results that the catalogue build and refresh are
 * compared with. One generator draws a firmware and then patch files whose changes point into it,
 * all from a single fixed sequence. The reference build loads each listed file and reads each
 * change on its own, in order; the reference refresh repeats the reads on records that a build has
 * already left in the catalogue. Trees are turned into text, so two of them can be compared as
 * strings.
 */
#include "catalogue/collection_helpers.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "catalogue/installed_state.h"
#include "catalogue/patch_files.h"
#include "catalogue/tree_build.h"
#include "firmware/firmware_file.h"
#include "firmware/hex_bytes.h"
#include "patchdef/patch_reader.h"
#include "support/test_support.h"
#include "text/errors.h"

namespace tessolan::test {

namespace {

namespace fs = std::filesystem;

// A fixed pseudo-random sequence (64-bit LCG), so a collection never changes between runs.
class Random {
public:
    uint32_t Next() {
        // The state wraps modulo 2^64, and the low bits of such a generator repeat after short
        // periods, so only the top 31 bits are returned.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(m_state >> 33);
    }
    // Gives 0 to n - 1; n must be above zero, since it is the divisor.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    std::string Bytes(int n) {
        std::string bytes;
        for (int i = 0; i < n; ++i) bytes += static_cast<char>(Next() & 0xFF);
        return bytes;
    }

private:
    uint64_t m_state = 20240601;
};

std::string LowerHex(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'F' ? char(c + 32) : c; });
    return text;
}

// Writes all eight digits, highest first, so 4099 becomes 0x00001003.
std::string HexNumber(int value) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string out;
    for (int shift = 28; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
    return "0x" + out;
}

// Each file is drawn from where the last one left the sequence, so adding or removing a draw
// changes everything generated after it.
class Generator {
public:
    Generator(int firmwareBytes) : m_firmware(m_random.Bytes(firmwareBytes)) {}

    const std::string& Firmware() const { return m_firmware; }

    std::string Patch(int serial, const std::string& version) {
        Random& r = m_random;
        const int id = serial / 3;  // three files share an id, so some versions are obsolete
        std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<patch version=\"1.0\">\r\n";
        // The title number wraps at 40 but the id does not: serials 0 and 120 both get title
        // number 0, with ids 0 and 40.
        text += "<info title=\"" + Cp(r.Chance(20) ? "Часы " : "Clock ") + std::to_string(id % 40) + "\" id=\"id" +
                std::to_string(id) + "\" group=\"" + Cp(kGroups[r.Below(5)]) + "\" version=\"1." +
                std::to_string(r.Below(12)) + "\">\r\n";
        text += "<description short=\"Generated patch " + std::to_string(serial) + "\"/>\r\n";
        text += "<author nickname=\"gen\" fullname=\"Gen Erator\" status=\"tester\"/>\r\n</info>\r\n";
        std::vector<std::string> blocks{version};
        // Below(2) gives 0 or 1, so the foreign block lands before or after the one for the wanted
        // version.
        if (r.Chance(30)) blocks.insert(blocks.begin() + r.Below(2), "GEN0");
        std::string embedded;
        for (const std::string& firmware : blocks) {
            text += "<patchdata firmware=\"" + firmware + "\">\r\n<changes>\r\n";
            // Drawn once per block and passed to all its changes, because a patch counts as
            // installed only when every change matches the firmware.
            const bool installed = r.Chance(25);
            for (int c = 1 + r.Below(40); c > 0; --c) text += Change(installed, 1 + r.Below(40));
            text += "</changes>\r\n";
            if (r.Chance(8)) {
                // Two changes of a pack share each embedded block.
                const int size = 2000 + r.Below(3000);
                // The size can reach 4999, so the firmware must be larger than that or Below gets
                // a bound of zero or less.
                const int offset = r.Below(static_cast<int>(m_firmware.size()) - size);
                const std::string original = EncodeHexBytes(m_firmware.substr(offset, size));
                const std::string patched = installed ? original : EncodeHexBytes(r.Bytes(size));
                text += "<respack title=\"Resources\">\r\n";
                for (int k = 0; k < 2; ++k)
                    text += "<nord offset=\"" + HexNumber(offset) + "\" from=\"embedded:o\" to=\"embedded:p\"/>\r\n";
                text += "</respack>\r\n";
                embedded = "<embedded>\r\n<block id=\"o\" data=\"" + original + "\"/>\r\n<block id=\"p\" data=\"" +
                           (r.Chance(30) ? LowerHex(patched) : patched) + "\"/>\r\n</embedded>\r\n";
            }
            if (r.Chance(20)) {
                text += "<options>\r\n<check title=\"On\" offset=\"" + HexNumber(r.Below(1000)) +
                        "\" on=\"01\" off=\"00\"/>\r\n<list title=\"Size\" offset=\"" + HexNumber(r.Below(1000)) +
                        "\" type=\"int32\" values=\"Small=0x00000001;Big=0x00000002\"/>\r\n";
                // This offset lies far past the firmware, but an option without values is never
                // read, so it must not make a build fail.
                if (r.Chance(30)) text += "<list title=\"Empty\" offset=\"0x7FFFFFF0\" type=\"byte\"/>\r\n";
                text += "</options>\r\n";
            }
            text += "</patchdata>\r\n";
        }
        // The embedded blocks come after the data blocks, so a reader meets the references before
        // the data they name.
        return text + embedded + "</patch>\r\n";
    }

private:
    static constexpr const char* kGroups[] = {"Display", "Menu", "Звук", "System", ""};

    std::string Change(bool installed, int size) {
        Random& r = m_random;
        const int offset = r.Below(static_cast<int>(m_firmware.size()) - size);
        const std::string original = EncodeHexBytes(m_firmware.substr(offset, size));
        // Drawn even if the next line replaces it, so installed and other changes use up the same
        // count of random numbers.
        std::string patched = EncodeHexBytes(r.Bytes(size));
        if (installed) patched = original;
        if (r.Chance(10)) patched = LowerHex(patched);
        if (r.Chance(3)) patched += "A";  // an odd digit: read one byte short, never installed
        return "<nord offset=\"" + HexNumber(offset) + "\" from=\"" + original + "\" to=\"" + patched + "\"/>\r\n";
    }

    // Must stay declared before m_firmware: members are initialised in this order, and the
    // firmware's initialiser draws from it.
    Random m_random;
    std::string m_firmware;
};

// Prints a node before its children and indents by depth, so a difference in order, nesting or any
// printed field changes the text.
void PrintTree(const TreeNode& node, int depth, std::string& out) {
    out += std::string(2 * static_cast<std::size_t>(depth), ' ') + node.Text + " [" + std::to_string(node.PatchIndex) +
           " " + std::to_string(node.OwnerPatch) + " " + std::to_string(node.IconNo) + " " +
           (node.HasOptions ? "options" : "-") + "]\n";
    for (const auto& child : node.Children) PrintTree(*child, depth + 1, out);
}

// Two hex digits make a byte and an odd last digit is dropped: 7 digits give 3 bytes. The cap
// keeps the cast to int32_t from overflowing.
int32_t ByteCount(std::size_t textLength) {
    return static_cast<int32_t>(std::min<std::size_t>(textLength / 2, std::numeric_limits<int32_t>::max()));
}

// The length of To, not From, decides how much is read. Without withOptions the options keep their
// old Current. A read that throws leaves the values already read in place.
void ReadChangeByChange(FirmwareFile& firmware, TPatchRec& patch, bool withOptions) {
    for (TDataRec& block : patch.Data) {
        for (TChangeRec& change : block.Changes)
            change.Current = ReadHexBytes(firmware, change.Offset, ByteCount(change.To.size()));
        for (TRespackRec& pack : block.Respacks)
            for (TChangeRec& change : pack.Changes)
                change.Current = ReadHexBytes(firmware, change.Offset, ByteCount(change.To.size()));
        if (!withOptions) continue;
        // The first value sets the length for the whole option; the empty check must come first,
        // as front() on an empty list is undefined.
        for (TOptionsType& option : block.Options)
            option.Current = option.Values.empty()
                                 ? std::string()
                                 : ReadHexBytes(firmware, option.Offset, ByteCount(option.Values.front().size()));
    }
}

}  // namespace

// Files are generated in index order from one generator, so with equal firmware sizes a smaller
// collection equals the start of a larger one.
GeneratedCollection GenerateCollection(const fs::path& dir, int patchCount, int firmwareBytes) {
    GeneratedCollection c;
    c.Firmware = dir / "firmware.cla";
    c.Patches = dir / "Patches";
    Generator gen(firmwareBytes);
    WriteFile(c.Firmware, gen.Firmware());
    const char* folders[] = {"a", "a/deep/er", "B", "b/.hidden", "c"};
    for (int i = 0; i < patchCount; ++i) {
        // A few files are written for other versions only and so never reach the catalogue.
        const std::string version = i % 29 == 7 ? "GEN2" : c.Version;
        // Files 3, 10, 17 and so on get the upper-case ending. The index keeps names distinct even
        // where the file system treats B and b as one folder.
        const std::string name = "p" + std::to_string(i) + (i % 7 == 3 ? ".SMP" : ".smp");
        WriteFile(c.Patches / folders[i % 5] / name, gen.Patch(i, version));
    }
    return c;
}

void OneByOneBuild(Catalogue& catalogue, const fs::path& firmwarePath, const std::string& firmwareVersion,
                   const fs::path& patchesDir) {
    catalogue.Clear();
    // The root is set up before anything can fail, so a failed build still leaves a root without
    // children.
    catalogue.RootNode = std::make_unique<TreeNode>();
    catalogue.RootNode->Text = firmwareVersion;
    catalogue.RootNode->PatchIndex = kGroupNode;
    const std::vector<fs::path> files = ListPatchFiles(patchesDir);
    // Opened outside the try block, so a failure here keeps its own type and text, with no patch
    // file named.
    FirmwareFile firmware = FirmwareFile::Open(firmwarePath);
    for (const fs::path& file : files) {
        try {
            // Added before loading, so a file that fails leaves its half-read record as the last
            // one.
            TPatchRec& patch = catalogue.PatchRecs.emplace_back();
            LoadPatchFile(file, patch);
            patch.FileName = file.string();
            // Compares the whole version text, and does so before any read, because offsets in a
            // block for another version may lie outside this firmware.
            std::erase_if(patch.Data, [&](const TDataRec& block) { return block.Firmware != firmwareVersion; });
            if (patch.Data.empty()) {
                // Ends the life of the object patch refers to, so nothing may use it before the
                // continue.
                catalogue.PatchRecs.pop_back();
                continue;
            }
            ReadChangeByChange(firmware, patch, true);
        } catch (const std::exception& e) {
            // Leaves the loop at the first failing file in listing order and puts its path on a
            // second line of the message.
            throw TessolanError(std::string(e.what()) + "\n" + file.string());
        }
    }
    BuildPatchTree(catalogue);
    firmware.Close();
}

void OneByOneRefresh(Catalogue& catalogue, const fs::path& firmwarePath) {
    FirmwareFile firmware = FirmwareFile::Open(firmwarePath);
    for (TPatchRec& patch : catalogue.PatchRecs) {
        ReadChangeByChange(firmware, patch, false);
        // Runs patch by patch after the read, so if a read fails, that patch and the later ones
        // keep their old flags.
        CheckSetted(patch);
    }
    firmware.Close();
}

// The last line tells whether there is an obsolete branch, so trees that differ only in
// ObsoleteNode do not compare equal.
std::string TreeText(const Catalogue& catalogue) {
    std::string out;
    if (catalogue.RootNode) PrintTree(*catalogue.RootNode, 0, out);
    out += catalogue.ObsoleteNode ? "obsolete branch: " + catalogue.ObsoleteNode->Text + "\n" : "no obsolete branch\n";
    return out;
}

}  // namespace tessolan::test
