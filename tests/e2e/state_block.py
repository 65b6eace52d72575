#!/usr/bin/env python3
"""Builds and reads the plug-in state as the standalone wrapper keeps it in its settings file.

  state_block.py make <out.bin> <preset name> id=value ...   writes a state block file
  state_block.py encode <state.bin>                           prints the settings file's text for it
  state_block.py decode <settings file>                       prints the saved state's XML
"""
import struct
import sys
import xml.etree.ElementTree as ET

MAGIC = b"VC2!"
# JUCE's MemoryBlock text form: "<size>." then 6 bits per character, little-endian bit order.
ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def make_block(preset, values):
    root = ET.Element("QUENTARIXSTATE", {"version": "1.0.0", "irPath": "", "irPathB": "", "preset": preset})
    for key, value in values:
        ET.SubElement(root, "PARAM", {"id": key, "value": value})
    text = ET.tostring(root, encoding="unicode").encode("utf-8")
    return MAGIC + struct.pack("<I", len(text)) + text + b"\0"


def encode(data):
    bits = int.from_bytes(data, "little")
    chars = ((len(data) * 8) + 5) // 6
    return "%d.%s" % (len(data), "".join(ALPHABET[(bits >> (6 * i)) & 63] for i in range(chars)))


def decode(text):
    size, _, chars = text.partition(".")
    bits = 0
    for i, c in enumerate(chars):
        bits |= ALPHABET.index(c) << (6 * i)
    return (bits & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def block_xml(data):
    if data[:4] != MAGIC:
        raise SystemExit("not a state block")
    (length,) = struct.unpack("<I", data[4:8])
    return data[8:8 + length].decode("utf-8")


def main(args):
    if len(args) >= 3 and args[0] == "make":
        pairs = [a.split("=", 1) for a in args[3:]]
        with open(args[1], "wb") as f:
            f.write(make_block(args[2], pairs))
    elif len(args) == 2 and args[0] == "encode":
        with open(args[1], "rb") as f:
            print(encode(f.read()))
    elif len(args) == 2 and args[0] == "decode":
        settings = ET.parse(args[1]).getroot()
        for value in settings.iter("VALUE"):
            if value.get("name") == "filterState":
                print(block_xml(decode(value.get("val"))))
                return
        raise SystemExit("no saved state")
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
