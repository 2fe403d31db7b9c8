#!/usr/bin/env python3
"""Generates the demo data beside the executables: a made-up firmware image, its definition file,
the demo patch collection and a first settings file. Everything here is made by this script."""
import argparse
import os
import random

DEMO_VERSION = "TSL-DEMO-01"
ID_OFFSET = 0x200
FIRMWARE_SIZE = 384 * 1024


def make_firmware():
    rnd = random.Random(20261215)
    data = bytearray(rnd.getrandbits(8) for _ in range(FIRMWARE_SIZE))
    data[ID_OFFSET:ID_OFFSET + len(DEMO_VERSION)] = DEMO_VERSION.encode("ascii")
    return data


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True, help="folder of the built executables")
    args = ap.parse_args()
    out = args.out
    firmware = make_firmware()
    write(os.path.join(out, "demo", "demo.cla"), firmware)
    definition = '<firmware name="Tessolan demo phone">\r\n<ident id="%s" idofs="%X" size="%d"/>\r\n' % (
        DEMO_VERSION, ID_OFFSET, len(DEMO_VERSION))
    write(os.path.join(out, "FW", "demo.rxt"), definition.encode("cp1251"))
    os.makedirs(os.path.join(out, "Patches"), exist_ok=True)
    ini = os.path.join(out, "Tessolan.ini")
    if not os.path.exists(ini):
        write(ini, ("[Settings]\r\nLastBin=%s\r\n" % os.path.join(os.path.abspath(out), "demo.cla")).encode("utf-8"))


if __name__ == "__main__":
    main()
