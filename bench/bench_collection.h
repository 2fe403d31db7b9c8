/*
 * Locates the shared benchmark input, generates it if absent, and loads its key=value description
 * into memory. The first call to TheCollection does all of this and later calls return the same
 * object, so it should happen before a clock starts. A failed generation ends the process.
 */
#pragma once

// The large generated collection the benchmarks share: gen_collection.py's output (5,000 patch
// files, 32 MB firmware by default), looked for in $TESSOLAN_BENCH_COLLECTION, else in
// <temp>/tessolan-bench-collection, and generated there on first use.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tessolan::bench {

struct Collection {
    std::filesystem::path Dir;
    std::string Version;
    std::map<std::string, std::string> Summary;
    std::filesystem::path Firmware() const { return Dir / "firmware.cla"; }
    std::filesystem::path Patches() const { return Dir / "Patches"; }
};

inline const Collection& TheCollection() {
    static const Collection collection = [] {
        Collection c;
        const char* env = std::getenv("TESSOLAN_BENCH_COLLECTION");
        // A variable that is set but empty counts as unset.
        c.Dir = env && *env ? std::filesystem::path(env)
                            : std::filesystem::temp_directory_path() / "tessolan-bench-collection";
        // This file alone marks a collection as present; an existing one is reused without
        // checking the rest of the folder.
        if (!std::filesystem::exists(c.Dir / "collection.txt")) {
            const std::string command = "python3 \"" + std::string(TESSOLAN_BENCH_DIR) + "/gen_collection.py\" \"" +
                                        c.Dir.string() + "\" > /dev/null";
            if (std::system(command.c_str()) != 0) {
                std::cerr << "could not generate the collection: " << command << '\n';
                std::exit(1);
            }
        }
        std::ifstream in(c.Dir / "collection.txt");
        // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c"; lines without one are
        // skipped.
        for (std::string line; std::getline(in, line);)
            if (const auto eq = line.find('='); eq != std::string::npos)
                c.Summary[line.substr(0, eq)] = line.substr(eq + 1);
        c.Version = c.Summary["version"];
        return c;
    }();
    return collection;
}

}  // namespace tessolan::bench
