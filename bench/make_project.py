#!/usr/bin/env python3
"""Makes a large 1.1 project for timing a whole run.

usage: bench/make_project.py OUT_DIR [--forms N] [--large N] [--binary N] [--lang N] [--seed S]
                             [--folders N] [--heavy N] [--items N] [--idents N]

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

--heavy forms (default 0) after the pictures are forms whose weight is in
their bindings: a top object with one LangProps collection of about --items
items (default 6500, give or take 7 %), each a property of one of a few
hundred components, bound to an identifier of the language files.

With --folders N (default 1) OUT_DIR/forms/ gets N folders, Dir00.., each
holding the same form files (the same forms, so the same bindings, as a
project with one form in several programs has); a run then needs
--recursive.

OUT_DIR/lang/ gets --lang language files (default 10) in the old layout,
near that layout's limit: thousands of identifiers whose texts fill a string
pool of almost 64 KB (the 16-bit offsets reach no further), some entries
sharing a text, one pointing into the middle of another. With --idents N
every file has texts for the same N identifiers instead (as far as the pool
reaches), and the bindings of the --heavy forms show them.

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


def shared_idents(count):
    """The identifiers every language file has a text for when their number
    is given: the files of one project translate the same identifiers."""
    rng = random.Random(29)
    idents = []
    ident = 1
    for _ in range(count):
        idents.append(ident)
        ident += rng.randint(1, 3)
    return idents


def heavy_form(index, items, idents, rng):
    """A form file whose top object holds one LangProps collection of Items
    items, each a PropName text and an Ident integer, binding a property of
    one of its components (each of them a child object without properties)
    to one of Idents; no property is bound twice."""
    name = b"Heavy%04d" % index
    kinds = [b"Label", b"Button", b"Edit", b"Memo", b"Panel", b"ListBox"]
    components = [b"%s%d" % (rng.choice(kinds), n) for n in range(max(1, items // 3))]
    props = [b"Caption", b"Hint", b"Text", b"Items.Strings", b"Title.Caption", b"Lines.Strings"]
    pairs = rng.sample(range(len(components) * len(props)), min(items, len(components) * len(props)))
    stream = bytearray(b"TPF0" + short_string(b"T" + name) + short_string(name))
    stream += short_string(b"Caption") + b"\x06" + short_string(name)
    stream += short_string(b"LangProps") + b"\x0e"
    for pair in pairs:
        prop = components[pair // len(props)] + b"." + props[pair % len(props)]
        stream += b"\x01" + short_string(b"PropName") + b"\x06" + short_string(prop)
        stream += short_string(b"Ident") + b"\x03" + struct.pack("<h", rng.choice(idents)) + b"\x00"
    stream += b"\x00\x00"  # the collection, the properties
    for component in components:
        kind = component.rstrip(b"0123456789")
        stream += short_string(b"T" + kind) + short_string(component) + b"\x00\x00"
    stream += b"\x00"  # the children
    return b"\xff\x0a\x00" + b"T" + name.upper() + b"\x00" + b"\x30\x10" + struct.pack("<I", len(stream)) + bytes(stream)


def make_forms(out, count, large, binary, heavy, items, folders, idents, rng):
    small = [open(os.path.join(FORMS, "Form%d.dfm" % i), "rb").read() for i in range(1, 13)]
    big = open(os.path.join(FORMS, "Large1.dfm"), "rb").read()
    dirs = [out] if folders <= 1 else [os.path.join(out, "Dir%02d" % k) for k in range(folders)]
    for d in dirs:
        os.makedirs(d, exist_ok=True)
    total = 0
    for i in range(count):
        if large + binary <= i < large + binary + heavy:
            data = heavy_form(i, rng.randint(items * 93 // 100, items * 107 // 100), idents, rng)
        else:
            source = big if i < large else small[rng.randrange(len(small))]
            data = rename_form(source, b"_%04d" % i)
            if large <= i < large + binary:
                data = add_picture(data, rng.randint(1500000, 3400000), rng)
        name = "Unit%04d.dfm" % i
        for d in dirs:
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)
            total += len(data)
    return total


def word(rng):
    letters = "abcdefghijklmnopqrstuvwxyz\xe4\xf6\xfc\xdf\xe9"
    return "".join(rng.choice(letters) for _ in range(rng.randint(2, 9)))


def make_lang(path, idents, rng):
    """An old-layout file: a 16-bit count, count pairs of 16-bit identifier
    and 16-bit pool offset, then the pool of zero-ended texts. With Idents,
    a text for each of those identifiers, else for identifiers of its own."""
    pool = bytearray()
    entries = []
    ident = 1
    while not idents or len(entries) < len(idents):
        text = " ".join(word(rng) for _ in range(rng.randint(1, 3))).capitalize().encode("latin-1")
        if len(pool) + len(text) + 1 > POOL_TARGET:
            break
        if idents:
            entries.append((idents[len(entries)], len(pool)))
            pool += text + b"\x00"
            continue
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
    parser.add_argument("--folders", type=int, default=1)
    parser.add_argument("--heavy", type=int, default=0)
    parser.add_argument("--items", type=int, default=6500)
    parser.add_argument("--idents", type=int, default=0)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    idents = shared_idents(args.idents) if args.idents else []

    form_bytes = make_forms(os.path.join(args.out, "forms"), args.forms, min(args.large, args.forms), args.binary,
                            args.heavy, args.items, args.folders, idents or list(range(1, 8001)), rng)
    lang_dir = os.path.join(args.out, "lang")
    os.makedirs(lang_dir, exist_ok=True)
    entries = pool = 0
    for i in range(args.lang):
        n, p = make_lang(os.path.join(lang_dir, "Lang%02d.lng" % i), idents, rng)
        entries += n
        pool = max(pool, p)
    large = min(args.large, args.forms)
    pictures = max(0, min(args.binary, args.forms - large))
    heavy = max(0, min(args.heavy, args.forms - large - pictures))
    print("%d form files (%d of them 3 MB, %d with a picture, %d with about %d bindings) in %d folder(s), %.1f MB; "
          "%d language files, %d identifiers, pools up to %d bytes" %
          (args.forms * max(1, args.folders), large, pictures, heavy, args.items, max(1, args.folders),
           form_bytes / 1e6, args.lang, entries, pool))


if __name__ == "__main__":
    sys.exit(main())
