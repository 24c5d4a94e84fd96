#!/usr/bin/env python3
"""Writes the seeds of the outside-files fuzz target (FilesFuzz.cpp) into files-seeds/.

The first byte of a seed chooses the reader: 0 the registry, 1 a version resource, 2 a projector,
3 a player package. A registry seed then has three bytes that choose its change (the kind of
change, the key, the value name and the text) in front of the hive file."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "files-seeds")

HEADER = "Windows Registry Editor Version 5.00\r\n\r\n"


def registry(kind, key, choice, text):
    data = text if isinstance(text, bytes) else text.encode("utf-8", "surrogateescape")
    return bytes([0, kind, key, choice]) + data


def utf16(text):
    return b"\xff\xfe" + text.encode("utf-16-le", "surrogatepass")


SETTINGS = (HEADER + "[HKEY_CURRENT_USER\\Software\\Korvish\\Quillon]\r\n"
            "\"WindowHeight\"=dword:000001e0\r\n\"LastOpenFlashDir\"=\"C:\\\\Movies \\\"new\\\"\"\r\n"
            "\"Mute\"=dword:00000000\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Korvish\\Quillon\\Recent]\r\n"
            "\"File1\"=\"/t\0m\"\r\n\"File2\"=hex(1):2f,00,74,00,00,00,6d,00,00,00\r\n\r\n")

HAND = ("\ufeffWindows Registry Editor Version 5.00\n\n; a comment\n"
        "[HKEY_CURRENT_USER\\Software\\Hand]\n\"Bin\"=hex:01,02,\\\n  03,ff\n"
        "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\n\"Q\"=hex(b):01,00,00,00,00,00,00,00\n"
        "\"Dw\"=dword:7FFFFFFF\n\"Gone\"=\"x\"\n\"Gone\"=-\n@=\"default\"\n"
        "[hkey_current_user\\Software\\Hand\\Sub]\n[-HKEY_CURRENT_USER\\Software\\Hand\\Sub]\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\hand\\App]\n\"odd\"=hex(1):41\n\"z\"=hex(1):\n")

DATA = (HEADER + "[HKEY_CURRENT_USER]\r\n@=\"root\"\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n"
        "\"w\"=hex(1):41,00,00,00,42,00,00,00\r\n\"e\"=hex(2):25,00,00,00,41,00,00,00\r\n"
        "\"u\"=hex(1):c3,dc,a9,dc,00,00\r\n\"l\"=hex(1):00,d8,41,00,00,00\r\n"
        "\"i\"=hex(4):01,00,00,00\r\n\"q\"=hex(4):01,02\r\n\"c\"=\"tab\there\"\r\n"
        "\"b\"=\"bad \udcff\udcc3 bytes\"\r\n\"r\"=\"one\rline\"\r\n\"p\"=\"C:\\\\dir \\\"x\\\"\"\r\n"
        "\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n\"x\"=hex(ffffffff):1\r\n\r\n")

MANY = HEADER + "[HKEY_CURRENT_USER\\Software\\Many]\r\n" + "".join(
    "\"V%d\"=dword:%x\r\n" % (i, i) for i in range(24)) + "".join(
    "\"v%d\"=-\r\n" % i for i in range(1, 24, 2)) + "[HKEY_CURRENT_USER\\Software\\Many\\A\\B\\C]\r\n"

WIDE = ("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\W]\r\n"
        "\"lone\"=\"\ud800x\"\r\n\"bytes\"=\"\udcc3\udca9\"\r\n\"plain\"=\"\u00e9\U0001f39e\"\r\n")


def pe_image(major, minor, release, build, pe32_plus=False):
    """A PE image with one resource section holding a version resource."""
    b = bytearray(0x400)
    put16 = lambda at, v: struct.pack_into("<H", b, at, v)
    put32 = lambda at, v: struct.pack_into("<I", b, at, v)
    b[0:2] = b"MZ"
    pe = 0x40
    put32(0x3C, pe)
    b[pe:pe + 4] = b"PE\0\0"
    coff = pe + 4
    optional_size = 240 if pe32_plus else 224
    put16(coff, 0x8664 if pe32_plus else 0x14C)
    put16(coff + 2, 1)
    put16(coff + 16, optional_size)
    put16(coff + 18, 0x0102)
    optional = coff + 20
    put16(optional, 0x20B if pe32_plus else 0x10B)
    count_field = optional + (108 if pe32_plus else 92)
    put32(count_field, 16)
    directory = count_field + 4 + 2 * 8
    sections = optional + optional_size
    r = 0x200
    put16(r + 14, 1)
    put32(r + 16, 16)
    put32(r + 20, 0x80000000 | 0x18)
    put16(r + 0x18 + 14, 1)
    put32(r + 0x18 + 16, 1)
    put32(r + 0x18 + 20, 0x80000000 | 0x30)
    put16(r + 0x30 + 14, 1)
    put32(r + 0x40, 0x409)
    put32(r + 0x44, 0x48)
    info_length = 40 + 52
    put32(r + 0x48, 0x1000 + 0x58)
    put32(r + 0x4C, info_length)
    info = r + 0x58
    put16(info, info_length)
    put16(info + 2, 52)
    for i, c in enumerate(b"VS_VERSION_INFO\0"):
        put16(info + 6 + 2 * i, c)
    fixed = info + 40
    put32(fixed, 0xFEEF04BD)
    put32(fixed + 4, 0x00010000)
    for at in (8, 16):
        put32(fixed + at, major << 16 | minor)
        put32(fixed + at + 4, release << 16 | build)
    size = info + info_length - r
    put32(directory, 0x1000)
    put32(directory + 4, size)
    b[sections:sections + 8] = b".rsrc\0\0\0"
    put32(sections + 8, size)
    put32(sections + 12, 0x1000)
    put32(sections + 16, 0x200)
    put32(sections + 20, r)
    put32(sections + 36, 0x40000040)
    return bytes(b)


# A one-frame movie: 550 x 400 pixels on red.
MOVIE = bytes.fromhex("46 57 53 08 1e 00 00 00 78 00 05 5f 00 00 0f a0 00 00 18 01 00 43 02 ff 00 00 40 00 00 00")


def projector(player, movie, length=None):
    return player + movie + struct.pack("<II", 0xFA123456, len(movie) if length is None else length)


def package(signature, entries, count=None, cut=0):
    out = signature + struct.pack("<i", len(entries) if count is None else count)
    for (ms, ls), data in entries:
        out += struct.pack("<IIq", ms, ls, len(data)) + data
    return out[:len(out) - cut]


SEEDS = {
    # The settings, each kind of change once.
    "registry-settings-write-string": registry(0, 2, 0x01, SETTINGS),
    "registry-settings-write-expand": registry(1, 1, 0x92, SETTINGS),
    "registry-settings-write-integer": registry(2, 3, 0x30, SETTINGS),
    "registry-settings-delete-value": registry(3, 3, 0x0F, SETTINGS),
    "registry-settings-delete-key": registry(4, 2, 0x00, SETTINGS),
    "registry-settings-create-key": registry(5, 3, 0x02, SETTINGS),
    "registry-hand-written": registry(0, 2, 0xF9, HAND),
    "registry-hand-written-delete": registry(4, 4, 0x00, HAND),
    "registry-data-of-every-form": registry(0, 1, 0x4F, DATA),
    "registry-data-root-value": registry(1, 0, 0x30, DATA),
    "registry-many-values": registry(3, 2, 0x0B, MANY),
    "registry-many-values-write": registry(0, 2, 0xA9, MANY),
    "registry-utf16": registry(0, 1, 0x1F, utf16(WIDE)),
    "registry-empty": registry(0, 0, 0x00, ""),
    "registry-damaged": registry(0, 0, 0x00, HEADER + "[HKEY_CURRENT_USER\\A]\r\nnot a value\r\n"),
    "registry-other-root": registry(5, 0, 0x00, HEADER + "[HKEY_LOCAL_MACHINE\\A]\r\n"),
    "version-pe32": bytes([1]) + pe_image(10, 3, 183, 90),
    "version-pe32-plus": bytes([1]) + pe_image(32, 0, 0, 465, True),
    "version-cut": bytes([1]) + pe_image(1, 2, 3, 4)[:0x260],
    "version-not-pe": bytes([1]) + b"MZ" + bytes(62),
    "projector": bytes([2]) + projector(b"\x7fELF player part", MOVIE),
    "projector-length-too-large": bytes([2]) + projector(b"xx", MOVIE, 0x7FFFFFF0),
    "projector-not-a-movie": bytes([2]) + projector(b"player", b"not a movie, just bytes"),
    "projector-movie": bytes([2]) + MOVIE,
    "package-projectors": bytes([3]) + package(b"FPS", [((0x000A0003, 0x00B7005A), b"player one"),
                                                        ((0x00200000, 0x000001D1), b"player two!")]),
    "package-control-cut": bytes([3]) + package(b"FPC", [((0x00090000, 0x002D0000), b"a module cut short")], cut=5),
    "package-count-too-large": bytes([3]) + package(b"FPS", [((1, 2), b"x")], count=1000),
    "package-empty": bytes([3]) + package(b"FPC", [], count=0),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
