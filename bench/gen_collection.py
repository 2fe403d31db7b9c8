#!/usr/bin/env python3
"""Writes a large, realistic patch collection for the catalogue benchmark.

    gen_collection.py OUT_DIR [--patches N] [--seed S] [--firmware-mb M]

OUT_DIR receives:
  FW/gen.rxt          a firmware definition recognising the firmware below
  firmware.cla        the firmware (M MB, default 32) with about a fifth of the patches installed
  Patches/...         N patch files in nested group folders, some with icon bitmaps beside them
  collection.txt      version, counts and sizes, one "key=value" a line

The same arguments always give the same bytes (fixed seed).
"""

import argparse
import os
import random
import struct
import sys

VERSION = "GEN_FW_1.0"
ID_OFFSET = 0x1F0

GROUPS = ["Display", "Menu", "Sound", "Camera", "Network", "Messages", "Fonts", "Icons", "Java",
          "Calls", "Battery", "Keyboard", "Clock", "System", "Games"]
CYRILLIC = ["Часы", "Меню", "Звук", "Камера", "Шрифты", "Иконки", "Батарея", "Экран", "Ёлка"]
WORDS = ["big", "small", "fast", "silent", "extended", "custom", "fixed", "new", "classic", "dark",
         "light", "hidden", "smart", "quick", "full", "mini", "auto"]
AUTHORS = ["nick1", "ruslan", "maxx", "Vova", "alex_k", "Dimon", "kirill", "SeNtInEl", "Ёжик"]
LOREM = ("This patch changes the behaviour of the phone in a small but useful way. Install it with care "
         "and keep the original firmware at hand. Works with the standard menu and with themes. ")


class Firmware:
    """The firmware bytes and an allocator of non-overlapping places in them."""

    def __init__(self, rng, size):
        self.data = bytearray(rng.randbytes(size))
        self.data[ID_OFFSET:ID_OFFSET + len(VERSION)] = VERSION.encode("ascii")
        self.cursor = 0x10000
        self.rng = rng

    def place(self, length):
        gap = self.rng.randint(0, 256)
        if self.cursor + gap + length >= len(self.data):
            return self.rng.randint(0x10000, len(self.data) - length - 1)  # full: allow overlaps
        offset = self.cursor + gap
        self.cursor = offset + length
        return offset


def hex_text(data, lower=False):
    text = data.hex()
    return text if lower else text.upper()


def bitmap(rng, width, height):
    row = width * 3
    pad = (4 - row % 4) % 4
    pixels = b"".join(rng.randbytes(row) + b"\0" * pad for _ in range(height))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


class Generator:
    def __init__(self, out, count, seed, firmware_mb):
        self.out = out
        self.count = count
        self.rng = random.Random(seed)
        self.fw = Firmware(self.rng, firmware_mb * 1024 * 1024)
        self.smp_bytes = 0
        self.bmp_bytes = 0
        self.files = 0
        self.installed = 0
        self.icon_folders = 0

    def title(self):
        r = self.rng
        if r.random() < 0.2:
            return r.choice(CYRILLIC) + " " + r.choice(WORDS)
        return " ".join(r.choice(WORDS).capitalize() if i == 0 else r.choice(WORDS) for i in range(r.randint(2, 4)))

    def change(self, install, size):
        offset = self.fw.place(size)
        original = bytes(self.fw.data[offset:offset + size])
        patched = self.rng.randbytes(size)
        if install:
            self.fw.data[offset:offset + size] = patched
        lower = self.rng.random() < 0.1
        return offset, hex_text(original), hex_text(patched, lower)

    def patch_text(self, pid, title, group, version, install, extras):
        r = self.rng
        lines = ['<?xml version="1.0" encoding="windows-1251"?>', '<patch version="1.0">',
                 f'<info title="{title}" id="{pid}" group="{group}" version="{version}">']
        lines.append(f'<description short="{LOREM * r.randint(1, 6)}"/>')
        for _ in range(r.randint(1, 3)):
            lines.append(f'<author nickname="{r.choice(AUTHORS)}" fullname="{r.choice(WORDS)} {r.choice(WORDS)}" '
                         f'status="tester" email="someone@example.org" www="http://example.org/" icq="123456"/>')
        lines.append("</info>")
        blocks = [VERSION]
        if r.random() < 0.3:  # patches are often written for several firmware versions
            blocks.insert(r.randint(0, 1), "GEN_FW_0.9")
        embedded = []
        for firmware in blocks:
            mine = firmware == VERSION
            lines.append(f'<patchdata firmware="{firmware}">')
            lines.append("<changes>")
            for _ in range(r.randint(1, 30)):
                size = r.choice([1, 2, 4, 4, 4, 8, 16, 32, 64, 128])
                if mine:
                    offset, old, new = self.change(install, size)
                else:
                    offset, old, new = r.randint(0, 1 << 24), hex_text(r.randbytes(size)), hex_text(r.randbytes(size))
                lines.append(f'<nord offset="0x{offset:X}" from="{old}" to="{new}"/>')
            lines.append("</changes>")
            if mine and "pack" in extras:
                size = r.randint(25_000, 250_000)  # hex text of 50 to 500 KB per block
                offset, old, new = self.change(install, size)
                lines.append('<respack title="Resources">')
                lines.append('<nord offset="0x%X" from="embedded:1" to="embedded:2"/>' % offset)
                lines.append("</respack>")
                embedded = [old, new]
            if mine and "icons" in extras:
                width, height, count = extras["icons"]
                size = width * height * count * 3
                offset = self.fw.place(size)
                lines.append("<resmap>")
                lines.append(f'<img offset="0x{offset:X}" title="Icons {width}x{height}" width="{width}" '
                             f'height="{height}" count="{count}" bpp="16"/>')
                lines.append("</resmap>")
            if mine and "options" in extras:
                lines.append("<options>")
                for k in range(r.randint(1, 4)):
                    offset = self.fw.place(4)
                    if r.random() < 0.5:
                        lines.append(f'<check title="Option {k}" offset="0x{offset:X}" type="byte" on="01" off="00"/>')
                    else:
                        values = ";".join(f"Value {v}=0x{v:08X}" for v in range(r.randint(2, 8)))
                        lines.append(f'<list title="Choice {k}" offset="0x{offset:X}" type="int32" values="{values}"/>')
                lines.append("</options>")
            lines.append("</patchdata>")
        if embedded:
            lines.append("<embedded>")
            lines.append(f'<block id="1" data="{embedded[0]}"/>')
            lines.append(f'<block id="2" data="{embedded[1]}"/>')
            lines.append("</embedded>")
        lines.append("</patch>")
        return ("\r\n".join(lines) + "\r\n").encode("cp1251")

    def write(self, path, data):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    def run(self):
        r = self.rng
        patches_dir = os.path.join(self.out, "Patches")
        folders = []
        for g in GROUPS:
            folders.append(g)
            for s in range(r.randint(1, 4)):
                folders.append(os.path.join(g, f"{g} {r.choice(WORDS)} {s}"))
        made = 0
        serial = 0
        while made < self.count:
            serial += 1
            group = r.choice(GROUPS)
            folder = r.choice([f for f in folders if f.split(os.sep)[0] == group])
            pid = f"{group.lower()}_{serial}"
            title = self.title()
            extras = {}
            if r.random() < 0.2:
                extras["options"] = True
            if r.random() < 0.015:
                extras["pack"] = True
            if r.random() < 0.03 and made + 1 < self.count:
                # A patch with icon sets lives in a folder of its own, beside its bitmaps.
                width, height = r.choice([(16, 16), (24, 24), (32, 32)])
                count = r.randint(3, 10)
                extras["icons"] = (width, height, count)
                folder = os.path.join(folder, f"icons {serial}")
                for b in range(count):
                    data = bitmap(r, width, height)
                    self.write(os.path.join(patches_dir, folder, f"icon{b:02}.bmp"), data)
                    self.bmp_bytes += len(data)
                self.icon_folders += 1
            # A share of ids comes with older versions, some of them in another folder.
            versions = ["1." + str(r.randint(0, 12))]
            if r.random() < 0.15:
                versions += ["0." + str(r.randint(1, 9)) for _ in range(r.randint(1, 2))]
            if r.random() < 0.03:
                versions = ["only-other-firmware"]
            for v in versions:
                if made >= self.count:
                    break
                install = r.random() < 0.2 and v.startswith("1.")
                self.installed += install
                data = self.patch_text(pid, title, group, v, install, extras if v == versions[0] else {})
                if v == "only-other-firmware":
                    data = data.replace(f'firmware="{VERSION}"'.encode(), b'firmware="GEN_FW_2.0"')
                name = f"{pid}_v{v}.smp" if r.random() < 0.9 else f"{pid}_v{v}.SMP"
                where = folder if v == versions[0] else r.choice(folders)
                self.write(os.path.join(patches_dir, where, name), data)
                self.smp_bytes += len(data)
                made += 1
        self.write(os.path.join(self.out, "firmware.cla"), bytes(self.fw.data))
        self.write(os.path.join(self.out, "FW", "gen.rxt"),
                   f'id="{VERSION}" idofs="{ID_OFFSET:X}" size="{len(VERSION)}"\r\n'.encode("ascii"))
        summary = {"version": VERSION, "patch_files": made, "patch_bytes": self.smp_bytes,
                   "bitmap_bytes": self.bmp_bytes, "icon_folders": self.icon_folders,
                   "installed_patches": self.installed, "firmware_bytes": len(self.fw.data)}
        self.write(os.path.join(self.out, "collection.txt"),
                   "".join(f"{k}={v}\n" for k, v in summary.items()).encode("ascii"))
        return summary


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out_dir")
    parser.add_argument("--patches", type=int, default=5000)
    parser.add_argument("--seed", type=int, default=20240601)
    parser.add_argument("--firmware-mb", type=int, default=32)
    args = parser.parse_args()
    if os.path.exists(os.path.join(args.out_dir, "Patches")):
        sys.exit(f"{args.out_dir} already holds a collection; give an empty or new folder")
    summary = Generator(args.out_dir, args.patches, args.seed, args.firmware_mb).run()
    for k, v in summary.items():
        print(f"{k}={v}")


if __name__ == "__main__":
    main()
