#!/usr/bin/env python3
"""Runs clang-tidy over files of a compile_commands.json, several at a time, and prints the findings.

    tidy.py BUILD_DIR ROOT JOBS CACHE_DIR [FILE...]

With no FILE, every .cpp under ROOT/src/ that the build compiles. A file found clean is remembered
in CACHE_DIR under a digest of everything its result depends on: the clang-tidy version, the
.clang-tidy settings, its compile command and its preprocessed text with the comments (which hold the
NOLINT markers). A later run with the same digest skips it; a file with findings is always checked
again. An empty CACHE_DIR remembers nothing. The exit code is 1 on any finding or failure.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time

TIDY = "clang-tidy-14"
FINDING = re.compile(r"^(/[^:]+):(\d+):\d+: (?:warning|error): .* \[([\w.,-]+)\]$")


def compile_commands(build):
    entries = {}
    with open(os.path.join(build, "compile_commands.json")) as f:
        for entry in json.load(f):
            path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
            args = entry.get("arguments") or shlex.split(entry["command"])
            entries[path] = (entry["directory"], args)
    return entries


def preprocess_args(args, path):
    """The compile command turned into one that writes the preprocessed text, comments kept."""
    out, skip = [], False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg == "-o":
            skip = True
            continue
        if arg == "-c" or arg.startswith("-o"):
            continue
        out.append(arg)
    return out + ["-E", "-P", "-C", "-o", "-"]


def digest(common, root, directory, args, path):
    pre = subprocess.run(preprocess_args(args, path), cwd=directory, capture_output=True)
    if pre.returncode != 0:
        return None  # no digest: clang-tidy reports what is wrong
    # Without the clone's own path (in the flags, and in __FILE__ of assert), so that a clone in
    # another folder finds what this one remembered.
    h = hashlib.sha256(common)
    h.update("\0".join(args).replace(root, "<root>").encode())
    h.update(pre.stdout.replace(root.encode(), b"<root>"))
    return h.hexdigest()


def check(build, path):
    done = subprocess.run([TIDY, "-p", build, "--quiet", path], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def main():
    build, root, jobs, cache = sys.argv[1], os.path.realpath(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    entries = compile_commands(build)
    if len(sys.argv) > 5:
        files = [os.path.realpath(f) for f in sys.argv[5:]]
    else:
        prefix = os.path.join(root, "src") + os.sep
        files = sorted(f for f in entries if f.startswith(prefix) and f.endswith(".cpp"))
    missing = [f for f in files if f not in entries]
    if missing:
        sys.exit("tidy: not compiled in this build: " + " ".join(missing))

    version = subprocess.run([TIDY, "--version"], capture_output=True).stdout
    with open(os.path.join(root, ".clang-tidy"), "rb") as f:
        common = version + b"\0" + f.read() + b"\0"
    start = time.monotonic()
    keys = {}
    if cache:
        os.makedirs(cache, exist_ok=True)
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            for f, key in zip(files, pool.map(lambda f: digest(common, root, *entries[f], f), files)):
                keys[f] = key
    todo = [f for f in files if not (keys.get(f) and os.path.exists(os.path.join(cache, keys[f])))]
    print("tidy: %d files, %d of them found clean before; %d at a time" % (len(files), len(files) - len(todo), jobs),
          flush=True)

    findings, failures = set(), []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for f, (code, output) in zip(todo, pool.map(lambda f: check(build, f), todo)):
            found = set()
            for line in output.splitlines():
                m = FINDING.match(line)
                if m:
                    where = os.path.relpath(m.group(1), root)
                    found.add((where, int(m.group(2)), m.group(3).replace(",-warnings-as-errors", "")))
            findings |= found
            if code != 0 and not found:
                failures.append((f, output))  # did not compile, or a finding in another form
            elif code == 0 and not found and keys.get(f):
                open(os.path.join(cache, keys[f]), "w").close()

    print("tidy: %.0f s" % (time.monotonic() - start))
    for f, output in failures:
        print("== %s\n%s" % (os.path.relpath(f, root), output.rstrip()))
    for where, line, name in sorted(findings):
        print("%s:%d: %s" % (where, line, name))
    if findings or failures:
        print("tidy: %d findings, %d files failed" % (len(findings), len(failures)), file=sys.stderr)
        return 1
    print("tidy: no findings")
    return 0


if __name__ == "__main__":
    sys.exit(main())
