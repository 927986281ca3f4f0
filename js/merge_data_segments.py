#!/usr/bin/env python3
"""Rewrites a WebAssembly module's data section as one segment: the bytes of
every active segment of memory 0 at its offset, the gaps between them as
zeros. Binaryen's memory packing (emcc -O2) cuts the data at each run of
zeros, which in the module's zone files is a segment and its header for
every file, some 900 in all; as one run of bytes the section is 22 KB
larger and 3.3 KB smaller brotli. The module's memory is its own (not
imported) and zero when it starts, so the memory it starts with is the same
byte for byte.

    merge_data_segments.py MODULE.wasm

The module is rewritten in place; one with a data count section, passive
segments or other memories than 0 is left as it is.
"""

import sys


def uleb(data: bytes, at: int):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def sleb(data: bytes, at: int):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            if byte & 0x40:
                value -= 1 << shift
            return value, at


def uleb_bytes(value: int) -> bytes:
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def sleb_bytes(value: int) -> bytes:
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        done = (value == 0 and not byte & 0x40) or (value == -1 and byte & 0x40)
        out.append(byte | (0 if done else 0x80))
        if done:
            return bytes(out)


def merged(section: bytes):
    count, at = uleb(section, 0)
    segments = []
    for _ in range(count):
        # An active segment of memory 0: flag 0, then "i32.const OFFSET end".
        if section[at] != 0 or section[at + 1] != 0x41:
            return None
        offset, at = sleb(section, at + 2)
        if section[at] != 0x0B:
            return None
        size, at = uleb(section, at + 1)
        segments.append((offset, section[at:at + size]))
        at += size
    if at != len(section) or len(segments) < 2:
        return None
    start = min(offset for offset, _ in segments)
    image = bytearray(max(offset + len(data) for offset, data in segments) - start)
    for offset, data in segments:
        image[offset - start:offset - start + len(data)] = data
    return b"\x01\x00\x41" + sleb_bytes(start) + b"\x0b" + uleb_bytes(len(image)) + bytes(image)


def main() -> int:
    path = sys.argv[1]
    with open(path, "rb") as f:
        module = f.read()
    sections, at = [], 8
    while at < len(module):
        kind = module[at]
        size, body = uleb(module, at + 1)
        sections.append((kind, module[at:body], module[body:body + size]))
        at = body + size
    if any(kind == 12 for kind, _, _ in sections):
        return 0  # a data count section: passive segments, left as they are
    out = bytearray(module[:8])
    for kind, head, body in sections:
        if kind == 11 and (data := merged(body)) is not None:
            out += bytes([kind]) + uleb_bytes(len(data)) + data
        else:
            out += head + body
    with open(path, "wb") as f:
        f.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
