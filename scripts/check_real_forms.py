#!/usr/bin/env python3
"""Checks orvconv on a folder of form texts against an independent form codec.

Called by scripts/check-real-forms.sh, which builds the codec (formconv)
first; see there for the usage. For each form text T of the folder:

  round trip   formconv makes T a binary form file B; orvconv form2text and
               then text2form must give back B byte for byte.
  reading      orvconv text2form of T itself must give B too, for a text
               without the UTF-8 byte-order mark (both read it byte for
               byte). formconv reads a float with the suffix d (a date) or s
               (a single) as an extended, where the IDE keeps the type: a
               difference there alone is counted apart, not as a failure.
  text cut     LangProps properties are put into T as the IDE would save
               them, giving T2: right after each object's line (a property,
               a child object or the object's end follows) and after its
               last property (before its first child or its end). A
               conversion run over T2 saved as text must give back T byte for
               byte, and collect the bindings put in, in text order.
  binary cut   a run over formconv's binary of T2 must give B, with the same
               bindings.

formconv writes the value Null of a text as the identifier Null, where the
IDE writes a null value: for such a text its binaries are mended (each
identifier Null made a null value, the stream size put right), provided the
identifiers Null found are as many as the Null values of the text (else
they stay, counted apart, and the checks of that text fail). A text that
formconv refuses is counted apart; only its text cut is checked.

Runs in the C locale (code page 1252). Nothing is written outside a
temporary directory; the folder is only read.
"""

import argparse
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

BOM = b"\xef\xbb\xbf"
LINE = re.compile(rb"\r\n|\r|\n")
OBJECT_LINE = re.compile(rb"^([ \t]*)(object|inherited|inline)[ \t]", re.IGNORECASE)
NULL_VALUE = re.compile(rb"^[ \t]*[A-Za-z_][\w.]*[ \t]*=[ \t]*null[ \t]*$", re.IGNORECASE)
IDENT_NULL = re.compile(rb"\x07\x04(?i:null)")


def split_lines(text):
    """The lines of Text as (content, line break), as a string list reads them."""
    lines = []
    at = 0
    for m in LINE.finditer(text):
        lines.append((text[at:m.start()], m.group()))
        at = m.end()
    if at < len(text):
        lines.append((text[at:], b""))
    return lines


def put_lang_props(text, followers):
    """T2 and the bindings put in, in text order, or None when the objects of
    the text cannot be told by their lines. Counts in Followers what follows
    each property put in: a property, an object or an end."""
    bom = BOM if text.startswith(BOM) else b""
    lines = split_lines(text[len(bom):])
    brk = next((b for _, b in lines if b), b"\r\n")
    places = collections.defaultdict(list)  # line index -> indentations
    found = False
    for i, (content, _) in enumerate(lines):
        m = OBJECT_LINE.match(content)
        if not m:
            continue
        found = True
        indent = m.group(1)
        end = next((j for j in range(i + 1, len(lines)) if lines[j][0].rstrip(b" \t").lower() == indent + b"end"),
                   None)
        if end is None:
            return None
        first_child = next((j for j in range(i + 1, end) if OBJECT_LINE.match(lines[j][0])), end)
        for place in sorted({i + 1, first_child}):
            places[place].append(indent + b"  ")
    if not found:
        return None
    bindings = []
    out = [bom]
    count = 0
    for i in range(len(lines) + 1):
        for indent in places.get(i, []):
            items = count % 3  # 0, 1 or 2 items
            count += 1
            if items == 0:
                out.append(indent + b"LangProps = <>" + brk)
            else:
                out.append(indent + b"LangProps = <" + brk)
            for k in range(items):
                name = "L%d.Caption" % len(bindings)
                bindings.append((name, len(bindings) + 1))
                out.append(indent + b"  item" + brk)
                out.append(indent + b"    Prop = '" + name.encode() + b"'" + brk)
                out.append(indent + b"    LangID = " + str(bindings[-1][1]).encode() + brk)
                out.append(indent + b"  end" + (b">" if k == items - 1 else b"") + brk)
        if places.get(i):
            nxt = lines[i][0] if i < len(lines) else b""
            kind = "object" if OBJECT_LINE.match(nxt) else "end" if nxt.strip().lower() == b"end" else "property"
            followers[kind] += len(places[i])
        if i < len(lines):
            out.append(lines[i][0] + lines[i][1])
    return b"".join(out), bindings


def form_name(text):
    """The second token of the text, as the form pass takes the form's name."""
    if text.startswith(BOM):
        text = text[len(BOM):]
    tokens = re.findall(rb"[=<>:]|[^\s=<>:]+", text[:4096])
    return tokens[1] if len(tokens) > 1 else b""


def ansi_to_str(data):
    """Bytes of the code page 1252 as a report in the C locale shows them."""
    return "".join(
        chr(b) if b in (0x81, 0x8D, 0x8F, 0x90, 0x9D) else bytes([b]).decode("cp1252") for b in data)


def mend_nulls(binary, nulls):
    """formconv's binary with each identifier Null a null value, or None when
    the identifiers found are not as many as the Null values of the text."""
    name_end = binary.index(b"\x00", 3)
    stream = name_end + 7
    if len(IDENT_NULL.findall(binary, stream)) != nulls:
        return None
    body = IDENT_NULL.sub(b"\x00", binary[stream:])
    return binary[:name_end + 3] + len(body).to_bytes(4, "little") + body


class Checker:
    def __init__(self, formconv, orvconv, lang_file, work):
        self.formconv = formconv
        self.orvconv = orvconv
        self.lang_file = lang_file
        self.work = work
        self.env = dict(os.environ, LC_ALL="C")
        self.tally = collections.Counter()  # kind -> checks made; "failed " + kind -> failures
        self.followers = collections.Counter()

    def path(self, name):
        return os.path.join(self.work, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def orvconv_file(self, command, data):
        """orvconv COMMAND on Data: the bytes it writes, or its message as a str."""
        self.write("in", data)
        result = subprocess.run([self.orvconv, command, self.path("in"), "-"], capture_output=True, env=self.env)
        if result.returncode != 0:
            return result.stderr.decode("utf-8", "replace").strip()
        return result.stdout

    def oracle_binary(self, text, nulls):
        """formconv's binary of Text, mended for Null values; None when it refuses."""
        out = self.path("oracle.dfm")
        if os.path.exists(out):
            os.remove(out)
        result = subprocess.run([self.formconv, "t2r", self.write("oracle.txt", text), out], capture_output=True)
        if result.returncode != 0 or not os.path.exists(out):
            return None
        binary = self.read("oracle.dfm")
        if not nulls:
            return binary
        mended = mend_nulls(binary, nulls)
        if mended is None:
            self.tally["binaries whose Null values could not be mended"] += 1
        return mended or binary

    def convert(self, form):
        """A conversion run over a project of the one form file: its new bytes
        and the bindings collected, or None and the message."""
        project = self.path("project")
        shutil.rmtree(project, ignore_errors=True)
        os.makedirs(project + "/src")
        os.makedirs(project + "/lang")
        shutil.copy(self.lang_file, project + "/lang/Example.lng")
        with open(project + "/src/Form.dfm", "wb") as f:
            f.write(form)
        result = subprocess.run(
            [self.orvconv, "--source", project + "/src", "--lang", project + "/lang", "--json"],
            capture_output=True, env=self.env)
        if result.returncode != 0:
            return None, result.stderr.decode("utf-8", "replace").strip()
        report = json.loads(result.stdout)
        bindings = [(b["name"], b["ident"]) for f in report["formFiles"] for b in f["bindings"]]
        with open(project + "/src/Form.dfm", "rb") as f:
            return f.read(), bindings

    def alike_but_suffixes(self, theirs, ours):
        """Whether two binaries differ only where formconv read a float with
        the suffix d or s as an extended: their texts differ by that suffix."""
        texts = [self.orvconv_file("form2text", binary) for binary in (theirs, ours)]
        if any(isinstance(t, str) for t in texts):
            return False
        theirs_lines, our_lines = (t.split(b"\r\n") for t in texts)
        if len(theirs_lines) != len(our_lines):
            return False
        return all(a == b or (b[:-1] == a and b[-1:] in (b"d", b"s")) for a, b in zip(theirs_lines, our_lines))

    def expect(self, kind, ok, failures, what):
        self.tally[kind] += 1
        if not ok:
            self.tally["failed " + kind] += 1
            failures.append(kind + ": " + what)

    def check(self, text):
        """Whether formconv reads the text, and the failures of its checks ([]
        when it passes). A text that formconv refuses has its text cut
        checked alone."""
        nulls = sum(1 for content, _ in split_lines(text) if NULL_VALUE.match(content))
        binary = self.oracle_binary(text, nulls)
        if nulls and binary is not None:
            self.tally["texts with Null values mended"] += 1
        failures = []

        if binary is not None:
            as_text = self.orvconv_file("form2text", binary)
            back = as_text if isinstance(as_text, str) else self.orvconv_file("text2form", as_text)
            self.expect("round trip", back == binary, failures, back if isinstance(back, str) else "other bytes")

            if text.startswith(BOM):
                self.tally["reading left out: a byte-order mark"] += 1
            else:
                ours = self.orvconv_file("text2form", text)
                if isinstance(ours, bytes) and ours != binary and self.alike_but_suffixes(binary, ours):
                    self.tally["reading alike but for suffixed floats"] += 1
                else:
                    self.expect("reading", ours == binary, failures,
                                ours if isinstance(ours, str) else "other bytes than formconv's")

        put = put_lang_props(text, self.followers)
        if put is None:
            self.expect("text cut", False, failures, "the objects cannot be told by their lines")
            return binary is not None, failures
        with_props, put_in = put
        name = form_name(text)
        prefix = (name.decode("utf-8") if text.startswith(BOM) else ansi_to_str(name)) + "."
        expected = [(prefix + n, ident) for n, ident in put_in]
        self.tally["bindings put in"] += len(expected)

        cut, bindings = self.convert(with_props)
        self.expect("text cut", cut == text and bindings == expected, failures,
                    bindings if cut is None else "other bytes" if cut != text else "other bindings")
        if binary is None:
            return False, failures

        binary_with_props = self.oracle_binary(with_props, nulls)
        if binary_with_props is None:
            self.expect("binary cut", False, failures, "formconv refuses the text with LangProps")
            return True, failures
        cut, bindings = self.convert(binary_with_props)
        self.expect("binary cut", cut == binary and bindings == expected, failures,
                    bindings if cut is None else "other bytes" if cut != binary else "other bindings")
        return True, failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("formconv", help="the independent codec")
    parser.add_argument("orvconv", help="the command line to check")
    parser.add_argument("lang_file", help="an old language file, for the runs' language directory")
    parser.add_argument("folder", help="the form texts: its *.dfm, *.lfm and *.txt files")
    args = parser.parse_args()

    names = sorted(f for f in os.listdir(args.folder)
                   if os.path.isfile(os.path.join(args.folder, f)) and f.lower().endswith((".dfm", ".lfm", ".txt")))
    passed = refused = failed = 0
    with tempfile.TemporaryDirectory() as work:
        checker = Checker(args.formconv, args.orvconv, args.lang_file, work)
        for name in names:
            with open(os.path.join(args.folder, name), "rb") as f:
                read, failures = checker.check(f.read())
            for failure in failures:
                print("FAIL %s: %s" % (name, failure))
            if not read:
                refused += 1
                print("refused by formconv, its text cut checked alone: " + name)
            failed += bool(failures)
            passed += read and not failures
    tally = checker.tally
    for kind in ("round trip", "reading", "text cut", "binary cut"):
        print("%-11s %4d checked, %d failed" % (kind, tally[kind], tally["failed " + kind]))
    for kind in sorted(k for k in tally if k not in ("round trip", "reading", "text cut", "binary cut")
                       and not k.startswith("failed ")):
        print("%s: %d" % (kind, tally[kind]))
    print("LangProps properties put in, followed by %s" %
          ", ".join("%s: %d" % (k, v) for k, v in sorted(checker.followers.items())))
    print("%d form texts: %d passed, %d failed, %d refused by formconv" % (len(names), passed, failed, refused))
    print("(a text formconv refuses counts as failed when its text cut fails, and never as passed)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
