#!/usr/bin/env python3
"""Writes the seeds of the reserved-bits fuzz target into reserved-seeds/ (run from anywhere).

Each seed is a PlaceObject2 or PlaceObject3 input of the tag target (tag-seeds/26-* and 70-*: a
UI16 word whose low 10 bits are the code, the version, the body) turned into the layout of
ReservedFuzz.cpp: the choices byte, the version, the UI32 value probed, the body. Every field the
body holds is probed with a value its field keeps ("kept") and with one that overlaps a defined
field ("overlap"); below SWF 6 the 16-bit event flags hold neither clip value, so both are refused
there.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
TAG_SEEDS = os.path.join(HERE, "tag-seeds")
OUT = os.path.join(HERE, "reserved-seeds")

PLACE_RESERVED, CLIP_EVENT, CLIP_ALL_EVENTS, FILTER = range(4)

# The values probed per field: kept, then overlapping.
VALUES = {
    PLACE_RESERVED: (0x80, 0x01),
    CLIP_EVENT: (0x80000000, 0x00000001),
    CLIP_ALL_EVENTS: (0x00080000, 0x00040000),
    FILTER: (0x04, 0x02),
}


def probes(code, body):
    """The fields the body may hold, from its flag bytes."""
    found = []
    if not body:
        return found
    if code == 70:
        found.append(PLACE_RESERVED)
        if len(body) > 1 and body[1] & 0x01:
            found.append(FILTER)
    if body[0] & 0x80:
        found += [CLIP_EVENT, CLIP_ALL_EVENTS]
    return found


def main():
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        os.remove(os.path.join(OUT, old))
    count = 0
    for name in sorted(os.listdir(TAG_SEEDS)):
        with open(os.path.join(TAG_SEEDS, name), "rb") as f:
            data = f.read()
        if len(data) < 3:
            continue
        code = (data[0] | data[1] << 8) & 0x3FF
        if code not in (26, 70):
            continue
        version, body = data[2], data[3:]
        for index, probe in enumerate(probes(code, body)):
            for kind, value in zip(("kept", "overlap"), VALUES[probe]):
                # Every other seed keeps its clip actions raw, as the desktop program reads them.
                choices = (1 if code == 70 else 0) | (2 if (count + index) % 2 else 0) | probe << 2
                seed = bytes([choices, version]) + struct.pack("<I", value) + body
                with open(os.path.join(OUT, "%s-%d-%s" % (name, probe, kind)), "wb") as f:
                    f.write(seed)
                count += 1
    print("%d seeds in %s" % (count, OUT))


if __name__ == "__main__":
    main()
