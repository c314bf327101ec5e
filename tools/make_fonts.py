#!/usr/bin/python3
"""Makes the three Japanese faces that Kenmei carries, and their licence.

The window asks for the classic Japanese Windows faces "ＭＳ Ｐゴシック",
"ＭＳ ゴシック" and "ＭＳ 明朝" by name; where they are missing it falls back on
three small faces of its own, cut out of Debian's fonts-noto-cjk:

    KenmeiGothic.otf      "Kenmei Gothic"       from Noto Sans CJK JP
    KenmeiGothicMono.otf  "Kenmei Gothic Mono"  from Noto Sans Mono CJK JP
    KenmeiMincho.otf      "Kenmei Mincho" Bold  from Noto Serif CJK JP Bold
    OFL.txt               the copyright notices and the SIL Open Font License

Each face holds only the characters of the texts the program can show (printed
by the tool kenmei_shown_texts) plus printable ASCII and the few accented
letters that make fontconfig count it as covering English, and keeps only the kern
feature. The faces are renamed, as the licence requires of modified versions;
their Japanese-language names and the old names inside the CFF outlines are
replaced too. Their vertical metrics are set so that a line is exactly as high
as the font's pixel size (ascender 880, descender 120, no line gap, on the
1000-unit em), like the classic Windows faces.

The output depends only on the inputs: timestamps are fixed, so running the
generator twice gives the same bytes. Rerun it whenever a shown text changes
(Debian 12, with fonts-noto-cjk and python3-fonttools installed):

    cmake -S . -B build && cmake --build build --target kenmei_shown_texts
    tools/make_fonts.py --texts-tool build/tools/kenmei_shown_texts --out assets/fonts

and commit the files in assets/fonts/. With --check DIR the faces are made in a
temporary folder and compared byte for byte with those in DIR (exit status 1 on
a difference, 77 when fonts-noto-cjk or fontTools is missing).

The generator also writes made-from.txt, the record of its inputs: the
fontTools version and the SHA-256 checksums of the source collections and of
Debian's copyright file, whose licence text goes into OFL.txt. Other releases
of fonts-noto-cjk or fontTools (Debian 13's, for one) give other bytes, so
--check compares a rerun with the committed faces only where the inputs are the
recorded ones, and otherwise skips (exit status 77) and says what differs.
"""

import argparse
import hashlib
import os
import subprocess
import sys
import tempfile

SKIP = 77  # CTest's conventional "skipped" status

NOTO_DIR = "/usr/share/fonts/opentype/noto"
DEBIAN_COPYRIGHT = "/usr/share/doc/fonts-noto-cjk/copyright"

# Upstream reserves the font name "Source" (the faces derive from Source Han);
# the Kenmei names use neither it nor the trademark "Noto".
RESERVED_FONT_NAME = "Source"

# 1 January 2024, 00:00 UTC, in seconds since 1904-01-01 (the head table's epoch).
FIXED_TIMESTAMP = 3786825600

# Line box: ascender + descender = em, no line gap.
ASCENDER = 880
DESCENDER = -120

USE_TYPO_METRICS = 1 << 7
FS_SELECTION_ITALIC = 1 << 0
FS_SELECTION_BOLD = 1 << 5
FS_SELECTION_REGULAR = 1 << 6
MAC_STYLE_BOLD = 1 << 0

FACES = [
    # file, source collection, face index, family, subfamily, PostScript name
    ("KenmeiGothic.otf", "NotoSansCJK-Regular.ttc", 0, "Kenmei Gothic", "Regular",
     "KenmeiGothic-Regular"),
    ("KenmeiGothicMono.otf", "NotoSansCJK-Regular.ttc", 5, "Kenmei Gothic Mono", "Regular",
     "KenmeiGothicMono-Regular"),
    ("KenmeiMincho.otf", "NotoSerifCJK-Bold.ttc", 0, "Kenmei Mincho", "Bold",
     "KenmeiMincho-Bold"),
]
EXPECTED_SOURCE_FAMILIES = {
    ("NotoSansCJK-Regular.ttc", 0): "Noto Sans CJK JP",
    ("NotoSansCJK-Regular.ttc", 5): "Noto Sans Mono CJK JP",
    ("NotoSerifCJK-Bold.ttc", 0): "Noto Serif CJK JP",
}
LICENCE_FILE = "OFL.txt"
RECORD_FILE = "made-from.txt"

# Name records carried over from the source face; all others are dropped or rewritten.
KEPT_NAME_IDS = (8, 9, 11, 12, 13, 14)  # manufacturer, designer, URLs, licence


# The accented letters that fontconfig asks for, beside basic Latin, before it
# counts a face as covering English. Qt shares one font engine among the
# scripts of a line (Han, Hiragana, Katakana, and the digits and spaces
# between them) only in a face that covers Latin; otherwise it sets up an
# engine of its own for each script, which slows the start-up.
ENGLISH_LETTERS = "ÀÇÈÉÊËÏÑÔÖàçèéêëïñôö"


def shown_characters(texts_tool):
    """The characters of every shown text, plus printable ASCII and the
    letters that make the face cover English."""
    out = subprocess.run([texts_tool], check=True, stdout=subprocess.PIPE).stdout
    chars = {c for c in out.decode("utf-8") if ord(c) >= 0x20 and ord(c) != 0x7F}
    chars.update(chr(c) for c in range(0x20, 0x7F))
    chars.update(ENGLISH_LETTERS)
    return sorted(ord(c) for c in chars)


def english_name(font, name_id):
    record = font["name"].getName(name_id, 3, 1, 0x409)
    return record.toUnicode() if record else ""


def copyright_line(source):
    """'© 2014-2021 Adobe (...).' becomes 'Copyright 2014-2021 Adobe (...)'."""
    notice = english_name(source, 0).strip().rstrip(".")
    if notice.startswith("©"):
        notice = "Copyright" + notice[1:]
    return notice


def rename(font, family, subfamily, ps_name, source_family):
    name = font["name"]
    kept = {r.nameID: r.toUnicode() for r in name.names
            if r.nameID in KEPT_NAME_IDS and (r.platformID, r.platEncID, r.langID) == (3, 1, 0x409)}
    copyright_notice = english_name(font, 0)
    version = english_name(font, 5).split(";")[0]  # "Version 2.004"
    full_name = family if subfamily == "Regular" else f"{family} {subfamily}"
    name.names = []
    records = {
        0: copyright_notice,
        1: family,
        2: subfamily,
        3: f"{version.split()[-1]};KENMEI;{ps_name}",
        4: full_name,
        5: f"{version}; subset of {source_family}",
        6: ps_name,
        **kept,
    }
    for name_id in sorted(records):
        name.setName(records[name_id], name_id, 3, 1, 0x409)

    # The CFF outlines carry names of their own (shared between the Sans faces
    # of the collection, so the Mono face would otherwise keep the Sans name).
    cff = font["CFF "].cff
    old_ps_name = cff.fontNames[0]
    cff.fontNames = [ps_name]
    top = cff.topDictIndex[0]
    top.FullName = full_name
    top.FamilyName = family
    top.Weight = subfamily
    top.Notice = copyright_notice
    for fd in getattr(top, "FDArray", []):
        if hasattr(fd, "FontName"):
            fd.FontName = fd.FontName.replace(old_ps_name, ps_name)


def set_line_metrics(font):
    os2 = font["OS/2"]
    os2.version = max(os2.version, 4)  # USE_TYPO_METRICS is defined from version 4 on
    os2.fsSelection |= USE_TYPO_METRICS
    os2.sTypoAscender = ASCENDER
    os2.sTypoDescender = DESCENDER
    os2.sTypoLineGap = 0
    os2.usWinAscent = ASCENDER
    os2.usWinDescent = -DESCENDER
    hhea = font["hhea"]
    hhea.ascent = ASCENDER
    hhea.descent = DESCENDER
    hhea.lineGap = 0


def set_style(font, subfamily):
    os2 = font["OS/2"]
    head = font["head"]
    os2.fsSelection &= ~(FS_SELECTION_ITALIC | FS_SELECTION_BOLD | FS_SELECTION_REGULAR)
    head.macStyle = 0
    if subfamily == "Bold":
        os2.usWeightClass = 700
        os2.fsSelection |= FS_SELECTION_BOLD
        head.macStyle |= MAC_STYLE_BOLD
    else:
        os2.usWeightClass = 400
        os2.fsSelection |= FS_SELECTION_REGULAR


def make_face(noto_dir, collection, index, family, subfamily, ps_name, unicodes, path):
    from fontTools import subset
    from fontTools.ttLib import TTFont

    font = TTFont(os.path.join(noto_dir, collection), fontNumber=index, recalcTimestamp=False)
    source_family = english_name(font, 1)
    expected = EXPECTED_SOURCE_FAMILIES[(collection, index)]
    if source_family != expected:
        raise SystemExit(f"{collection} face {index} is {source_family!r}, not {expected!r}")
    missing = [u for u in unicodes if u not in font.getBestCmap()]
    if missing:
        raise SystemExit(f"{source_family} lacks " + " ".join(f"U+{u:04X}" for u in missing))

    options = subset.Options()
    options.layout_features = ["kern"]
    options.name_IDs = ["*"]
    options.name_languages = [0x409]  # the Japanese-language names would keep the old family
    options.drop_tables += ["BASE", "VORG", "vhea", "vmtx"]  # horizontal text only
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    for tag in ("GSUB", "GPOS"):  # left empty when the source has no kern feature
        if tag in font and not font[tag].table.FeatureList.FeatureRecord:
            del font[tag]

    rename(font, family, subfamily, ps_name, source_family)
    set_style(font, subfamily)
    set_line_metrics(font)
    font["head"].created = FIXED_TIMESTAMP
    font["head"].modified = FIXED_TIMESTAMP
    font.save(path)
    return source_family, copyright_line(font)


def licence_text(copyright_lines):
    """The SIL Open Font License as Debian ships it, under the upstream notices."""
    with open(DEBIAN_COPYRIGHT, encoding="utf-8") as f:
        lines = f.read().splitlines()
    # The licence's own paragraph: the "License:" line followed by the indented text.
    start = next(i + 1 for i, line in enumerate(lines[:-1])
                 if line == "License: SIL-1.1" and lines[i + 1].startswith(" "))
    body = []
    for line in lines[start:]:
        if not line.startswith(" "):
            break
        body.append("" if line == " ." else line[1:])
    header = [f"{line}, with Reserved Font Name '{RESERVED_FONT_NAME}'." for line in copyright_lines]
    header += [
        "",
        "Kenmei Gothic, Kenmei Gothic Mono and Kenmei Mincho are Modified Versions of",
        "Noto Sans CJK JP, Noto Sans Mono CJK JP and Noto Serif CJK JP Bold: cut down",
        "to the characters the program shows, with new vertical metrics and new names.",
        "",
        "This Font Software is licensed under the SIL Open Font License, Version 1.1.",
        "This license is copied below, and is also available with a FAQ at:",
        "https://openfontlicense.org",
        "",
        "",
    ]
    return "\n".join(header + body) + "\n"


def inputs_record(noto_dir):
    """What the faces are made from: the fontTools version and the checksums of the sources."""
    import fontTools

    lines = [f"fontTools {fontTools.version}"]
    collections = sorted({face[1] for face in FACES})
    for path in [os.path.join(noto_dir, c) for c in collections] + [DEBIAN_COPYRIGHT]:
        digest = hashlib.sha256()
        with open(path, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                digest.update(block)
        name = os.path.basename(path) if path != DEBIAN_COPYRIGHT else path
        lines.append(f"sha256 {digest.hexdigest()} {name}")
    return "\n".join(lines) + "\n"


def generate(texts_tool, noto_dir, out_dir):
    unicodes = shown_characters(texts_tool)
    os.makedirs(out_dir, exist_ok=True)
    notices = []
    for file_name, collection, index, family, subfamily, ps_name in FACES:
        path = os.path.join(out_dir, file_name)
        source_family, notice = make_face(noto_dir, collection, index, family, subfamily, ps_name,
                                          unicodes, path)
        if notice not in notices:
            notices.append(notice)
        print(f"{path}: {family} {subfamily} from {source_family}, {len(unicodes)} characters, "
              f"{os.path.getsize(path)} bytes")
    with open(os.path.join(out_dir, LICENCE_FILE), "w", encoding="utf-8", newline="\n") as f:
        f.write(licence_text(notices))
    with open(os.path.join(out_dir, RECORD_FILE), "w", encoding="utf-8", newline="\n") as f:
        f.write(inputs_record(noto_dir))


def check(texts_tool, noto_dir, committed_dir):
    # Like is compared with like only: other inputs make other bytes.
    recorded_path = os.path.join(committed_dir, RECORD_FILE)
    if not os.path.exists(recorded_path):
        print(f"{recorded_path} is missing; rerun the generator (see its header)", file=sys.stderr)
        return 1
    with open(recorded_path, encoding="utf-8") as f:
        recorded = f.read().splitlines()
    here = inputs_record(noto_dir).splitlines()
    if here != recorded:
        print("SKIP: the committed faces were made from other inputs than this machine has, "
              "so a rerun cannot reproduce them byte for byte.", file=sys.stderr)
        for line in recorded:
            if line not in here:
                print(f"  committed faces: {line}", file=sys.stderr)
        for line in here:
            if line not in recorded:
                print(f"  this machine:    {line}", file=sys.stderr)
        return SKIP

    with tempfile.TemporaryDirectory() as tmp:
        generate(texts_tool, noto_dir, tmp)
        differing = []
        for file_name in [face[0] for face in FACES] + [LICENCE_FILE, RECORD_FILE]:
            committed = os.path.join(committed_dir, file_name)
            if not os.path.exists(committed):
                differing.append(f"{committed} is missing")
                continue
            with open(committed, "rb") as a, open(os.path.join(tmp, file_name), "rb") as b:
                if a.read() != b.read():
                    differing.append(f"{committed} differs from a fresh run")
    for line in differing:
        print(line, file=sys.stderr)
    if differing:
        print("Rerun tools/make_fonts.py (see its header) and commit assets/fonts/.",
              file=sys.stderr)
        return 1
    print(f"The faces in {committed_dir} are reproduced byte for byte.")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--texts-tool", required=True, help="path of kenmei_shown_texts")
    parser.add_argument("--noto-dir", default=NOTO_DIR, help="folder of the Noto CJK collections")
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--out", help="folder to write the faces and OFL.txt to")
    group.add_argument("--check", metavar="DIR", help="compare a fresh run with the faces in DIR")
    args = parser.parse_args()

    try:
        import fontTools.subset  # noqa: F401
    except ImportError:
        print("SKIP: fontTools is missing (Debian package python3-fonttools)", file=sys.stderr)
        return SKIP
    sources = {os.path.join(args.noto_dir, face[1]) for face in FACES} | {DEBIAN_COPYRIGHT}
    absent = sorted(p for p in sources if not os.path.exists(p))
    if absent:
        print("SKIP: fonts-noto-cjk is not installed (missing " + ", ".join(absent) + ")",
              file=sys.stderr)
        return SKIP

    if args.check:
        return check(args.texts_tool, args.noto_dir, args.check)
    generate(args.texts_tool, args.noto_dir, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
