#!/usr/bin/env python3
"""Writes the edge seeds of the folder fuzz target from its sound seed: the
first contract file's format level, year index, first and last date and
price scale set to 0, 1, their largest, a negative value and one past the
file, as the damage walk of the market-data tests sets them, so that fuzzing
starts there. (The decoder target's seeds must reach the tick streams, so its
corpus keeps sound headers.) Run from this folder; the seeds are kept in the
repository and replayed by the tests."""
import os
import struct

# Header fields of a tick file: (name, offset, struct format).
FIELDS = (
    ("level", 49, "<B"),
    ("year_index_8", 50 + 4 * 8, "<i"),
    ("first_date", 90, "<i"),
    ("last_date", 94, "<i"),
    ("price_scale", 138, "<h"),
)


def edge_values(fmt, size):
    bits = 8 * struct.calcsize(fmt)
    signed = fmt[-1].islower()
    largest = (1 << (bits - 1)) - 1 if signed else (1 << bits) - 1
    negative = -(1 << (bits - 1)) if signed else 1 << (bits - 1)
    return (("0", 0), ("1", 1), ("largest", largest), ("negative", negative),
            ("past_file", min(size + 1, largest)))


def patched(data, offset, fmt, value):
    data = bytearray(data)
    struct.pack_into(fmt, data, offset, value)
    return bytes(data)


def split(seed, count):
    files, at = [], 0
    for _ in range(count - 1):
        length = struct.unpack_from("<H", seed, at)[0]
        files.append(seed[at + 2:at + 2 + length])
        at += 2 + length
    files.append(seed[at:])
    return files


def join(files):
    return b"".join(struct.pack("<H", len(f)) + f for f in files[:-1]) + files[-1]


def main():
    with open(os.path.join("folder_corpus", "two_contracts.bin"), "rb") as f:
        files = split(f.read(), 4)
    contract = files[2]
    for name, offset, fmt in FIELDS:
        written = set()
        for label, value in edge_values(fmt, len(contract)):
            if value in written:
                continue
            written.add(value)
            edged = list(files)
            edged[2] = patched(contract, offset, fmt, value)
            with open(os.path.join("folder_corpus", "edge_%s_%s.bin" % (name, label)), "wb") as f:
                f.write(join(edged))


if __name__ == "__main__":
    main()
