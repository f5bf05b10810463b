#!/usr/bin/env python3
"""Makes a large 1.1 project for timing a whole run.

usage: bench/make_project.py OUT_DIR [--forms N] [--large N] [--binary N] [--lang N] [--seed S]

OUT_DIR/forms/ gets N form files (default 400): copies of the generated
fixture forms tests/data/forms/Form1..Form12.dfm, and --large copies (default
4) of the 3 MB fixture Large1.dfm, each with its own form name and class (the
top object renamed from FormK to FormK_0042, so that the bindings of every
copy are named apart). Only the resource header and the top object's class
and name change; the rest of each form, its LangProps collections included,
is the fixture's own stream.

--binary copies (default 0) of the small forms after those also get, as
their top object's first property, a picture of random bytes between 1.5
and 3.4 MB (Picture.Data, a binary value): forms that are mostly binary
property data, as forms with images are.

OUT_DIR/lang/ gets --lang language files (default 10) in the old layout,
near that layout's limit: thousands of identifiers whose texts fill a string
pool of almost 64 KB (the 16-bit offsets reach no further), some entries
sharing a text, one pointing into the middle of another.

The same seed makes the same project, byte for byte.
"""

import argparse
import os
import random
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FORMS = os.path.join(ROOT, "tests", "data", "forms")
POOL_LIMIT = 65536  # old-layout offsets are 16-bit: every text must start below this
POOL_TARGET = 65000


def short_string(text):
    assert len(text) < 0xF0, "a name this long would read as an object prefix"
    return bytes([len(text)]) + text


def rename_form(data, suffix):
    """The form file with its top object renamed: name and class get Suffix.

    Layout of the start of a binary form file: 0xFF, the 16-bit resource type
    10, the upper-cased class name and a zero byte, the 16-bit memory flags,
    the 32-bit size of the stream, then the stream: "TPF0", the top object's
    class and name as short strings, after a prefix byte if it has one.
    """
    assert data[0] == 0xFF and data[1:3] == b"\x0a\x00", "not a binary form file"
    name_end = data.index(b"\x00", 3)
    flags = data[name_end + 1:name_end + 3]
    (size,) = struct.unpack_from("<I", data, name_end + 3)
    stream = data[name_end + 7:]
    assert size == len(stream) and stream[:4] == b"TPF0", "unexpected form header"
    pos = 4
    if stream[pos] & 0xF0 == 0xF0:  # a prefix byte (inherited, inline), with a position after flag 2
        pos += 1
        if stream[pos - 1] & 2:
            pos += 1 + {2: 1, 3: 2, 4: 4, 19: 8}[stream[pos]]
    prefix = stream[4:pos]
    class_name = stream[pos + 1:pos + 1 + stream[pos]]
    pos += 1 + len(class_name)
    object_name = stream[pos + 1:pos + 1 + stream[pos]]
    pos += 1 + len(object_name)
    new_class = class_name + suffix
    new_stream = b"TPF0" + prefix + short_string(new_class) + short_string(object_name + suffix) + stream[pos:]
    header = b"\xff\x0a\x00" + new_class.upper() + b"\x00" + flags + struct.pack("<I", len(new_stream))
    return header + new_stream


def add_picture(data, size, rng):
    """The form file with a binary property Picture.Data of Size random bytes
    put first among its top object's properties, which follow right after
    the object's name; the stream size in the header grows with it."""
    name_end = data.index(b"\x00", 3)
    stream = data[name_end + 7:]
    pos = 4
    if stream[pos] & 0xF0 == 0xF0:
        pos += 1
        if stream[pos - 1] & 2:
            pos += 1 + {2: 1, 3: 2, 4: 4, 19: 8}[stream[pos]]
    pos += 1 + stream[pos]  # the class name
    pos += 1 + stream[pos]  # the object name
    value = short_string(b"Picture.Data") + b"\x0a" + struct.pack("<I", size) + rng.randbytes(size)
    new_stream = stream[:pos] + value + stream[pos:]
    return data[:name_end + 3] + struct.pack("<I", len(new_stream)) + new_stream


def make_forms(out, count, large, binary, rng):
    os.makedirs(out, exist_ok=True)
    small = [open(os.path.join(FORMS, "Form%d.dfm" % i), "rb").read() for i in range(1, 13)]
    big = open(os.path.join(FORMS, "Large1.dfm"), "rb").read()
    total = 0
    for i in range(count):
        source = big if i < large else small[rng.randrange(len(small))]
        suffix = b"_%04d" % i
        data = rename_form(source, suffix)
        if large <= i < large + binary:
            data = add_picture(data, rng.randint(1500000, 3400000), rng)
        name = "Unit%04d.dfm" % i
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        total += len(data)
    return total


def word(rng):
    letters = "abcdefghijklmnopqrstuvwxyz\xe4\xf6\xfc\xdf\xe9"
    return "".join(rng.choice(letters) for _ in range(rng.randint(2, 9)))


def make_lang(path, rng):
    """An old-layout file: a 16-bit count, count pairs of 16-bit identifier
    and 16-bit pool offset, then the pool of zero-ended texts."""
    pool = bytearray()
    entries = []
    ident = 1
    while True:
        text = " ".join(word(rng) for _ in range(rng.randint(1, 3))).capitalize().encode("latin-1")
        if len(pool) + len(text) + 1 > POOL_TARGET:
            break
        entries.append((ident, len(pool)))
        pool += text + b"\x00"
        ident += rng.randint(1, 3)
        # Now and then a second identifier on the same text, or on its tail.
        if rng.random() < 0.05:
            entries.append((ident, entries[-1][1]))
            ident += 1
        if rng.random() < 0.02 and len(text) > 4:
            entries.append((ident, entries[-1][1] + 2))
            ident += 1
    assert len(entries) <= 0xFFFF and all(offset < POOL_LIMIT for _, offset in entries)
    rng.shuffle(entries)  # old files kept no order
    table = struct.pack("<H", len(entries)) + b"".join(struct.pack("<HH", i, o) for i, o in entries)
    with open(path, "wb") as f:
        f.write(table + bytes(pool))
    return len(entries), len(pool)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--forms", type=int, default=400)
    parser.add_argument("--large", type=int, default=4)
    parser.add_argument("--binary", type=int, default=0)
    parser.add_argument("--lang", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)

    form_bytes = make_forms(os.path.join(args.out, "forms"), args.forms, min(args.large, args.forms), args.binary, rng)
    lang_dir = os.path.join(args.out, "lang")
    os.makedirs(lang_dir, exist_ok=True)
    idents = pool = 0
    for i in range(args.lang):
        n, p = make_lang(os.path.join(lang_dir, "Lang%02d.lng" % i), rng)
        idents += n
        pool = max(pool, p)
    large = min(args.large, args.forms)
    print("%d form files (%d of them 3 MB, %d with a picture), %.1f MB; %d language files, %d identifiers, "
          "pools up to %d bytes" % (args.forms, large, max(0, min(args.binary, args.forms - large)), form_bytes / 1e6,
                                    args.lang, idents, pool))


if __name__ == "__main__":
    sys.exit(main())
