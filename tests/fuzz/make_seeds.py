#!/usr/bin/env python3
"""Writes the seed movies of the movie fuzz target into seeds/ (run from anywhere)."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def tag(code, body=b"", long_form=False):
    if long_form or len(body) >= 63:
        return struct.pack("<HI", code << 6 | 63, len(body)) + body
    return struct.pack("<H", code << 6 | len(body)) + body


def long_header(code, length):
    return struct.pack("<HI", code << 6 | 63, length)


# RECT 0, 0, 11000, 8000 twips, 24 frames per second, one frame.
FRAME = bytes.fromhex("78 00 05 5F 00 00 0F A0 00") + struct.pack("<HH", 0x1800, 1)


def movie(body, version=8):
    return b"FWS" + bytes([version]) + struct.pack("<I", 8 + len(FRAME) + len(body)) + FRAME + body


def compress(plain):
    return b"CWS" + plain[3:8] + zlib.compress(plain[8:])


def sprite(sprite_id, frames, *tags):
    return tag(39, struct.pack("<HH", sprite_id, frames) + b"".join(tags))


DOABC = bytes.fromhex(
    "01 00 00 00 00 10 00 2E 00 00 00 00 07 00 01 41 01 78 04 4D 65 74 61 01 6B 01 76 02 16 01 00 03 07 01 02 07 01 03 04 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 03 88 01 00 0C 03 01 04 01 05 06 01 01 00 01 00 00 01 02 41 01 03 01 00 01 00 01 02 01 01 04 01 00 04 00 01 01 00 01 03 D0 30 47 00 00 01 01 01 00 01 01 47 00 00 02 01 01 00 01 03 D0 30 47 00 00 03 01 01 00 01 03 D0 30 47 01 00 02 02 00 00 00"
)


def main():
    white = tag(9, b"\xff\xff\xff")
    one_frame = movie(white + tag(1) + tag(0))
    seeds = {
        "one-frame.swf": one_frame,
        "one-frame-cws.swf": compress(one_frame),
        "sprite-and-raw.swf": movie(
            tag(69, b"\x08\x00\x00\x00")
            + white
            + tag(87, b"\x05\x00\x00\x00\x00\x00" + bytes(range(40)))
            + sprite(3, 2, tag(1), tag(100, b"\x01\x02", True), tag(9, b"\x10\x20\x30"), tag(1), tag(0))
            + tag(6, bytes(70))
            + tag(19, b"\x00" * 4, True)
            + tag(1)
            + tag(0),
            9,
        ),
        "projector.exe": b"MZ" + bytes(200) + one_frame + struct.pack("<II", 0xFA123456, len(one_frame)),
        "last-tag-cut.swf": movie(tag(1) + long_header(100, 1000) + bytes(10)),
        "nested-sprites.swf": movie(
            sprite(1, 1, sprite(2, 1, sprite(3, 1, tag(1), tag(0)), tag(0)), tag(0)) + tag(0)
        ),
        "garbage-after-end.swf": movie(tag(1) + tag(0) + bytes.fromhex("12 34 56 78 9A 7F")),
        "colour-too-short.swf": movie(tag(9, b"\x11\x22") + tag(1) + tag(0)),
        "sprite-sub-tag-cut.swf": movie(sprite(4, 1, tag(1), bytes.fromhex("14 19 AA BB")) + tag(0)),
        "cws-cut.swf": compress(one_frame)[:20],
        "cws-version-5.swf": compress(movie(white + tag(1) + tag(0), 5)),
        # AS3 byte code: a block with a pool of every table, methods, metadata, a class with
        # traits, a script and bodies; the same block inside a sprite (kept as bytes there).
        "doabc.swf": movie(
            tag(69, b"\x08\x00\x00\x00") + tag(82, DOABC) + sprite(5, 1, tag(82, DOABC), tag(1), tag(0)) + tag(1) + tag(0),
            10,
        ),
    }
    out = os.path.join(HERE, "seeds")
    os.makedirs(out, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
