#!/usr/bin/env python3
"""Turns one string table file and a list of RCDATA items into the program's resources.

The string table file is JSON: {"<id>": {"en": "...", "ja": "...", "fr": "..."}, ...}, every entry with
the same set of languages. Outputs:
  --rc   a resource script for windres: one STRINGTABLE per language, RCDATA items language-neutral;
  --cpp  a C++ source for the host build that defines the same tables as constant data and registers
         them with platform_host_resources at static initialisation (files are embedded with .incbin).
Standard library only; exits with status 1 and a message on stderr for bad input.
"""

import argparse
import json
import os
import re
import sys

# Language key -> (LANGID, primary language, sublanguage, name for comments).
LANGUAGES = {
    "en": (1033, 0x09, 0x01, "LANG_ENGLISH, SUBLANG_ENGLISH_US"),
    "ja": (1041, 0x11, 0x01, "LANG_JAPANESE, SUBLANG_DEFAULT"),
    "fr": (1036, 0x0C, 0x01, "LANG_FRENCH, SUBLANG_FRENCH"),
}

MAX_RESOURCE_ID = 0xFFFF
MAX_STRING_UNITS = 0xFFFF  # a string table entry stores its length in 16 bits


class InputError(Exception):
    pass


def load_strings(path):
    """Returns ({id: {lang: text}}, [languages in table order])."""
    try:
        with open(path, encoding="utf-8") as f:
            table = json.load(f)
    except (OSError, ValueError) as e:
        raise InputError(f"{path}: {e}")
    if not isinstance(table, dict):
        raise InputError(f"{path}: expected an object of id -> texts")
    strings = {}
    languages = None
    for key, texts in table.items():
        if not re.fullmatch(r"[0-9]+", key) or not 0 < int(key) <= MAX_RESOURCE_ID:
            raise InputError(f"{path}: id {key!r} is not a number from 1 to {MAX_RESOURCE_ID}")
        if not isinstance(texts, dict) or not texts:
            raise InputError(f"{path}: id {key}: expected an object of language -> text")
        for lang, text in texts.items():
            if lang not in LANGUAGES:
                raise InputError(f"{path}: id {key}: unknown language {lang!r} (known: {', '.join(LANGUAGES)})")
            if not isinstance(text, str):
                raise InputError(f"{path}: id {key}, {lang}: text must be a string")
            try:
                units = len(text.encode("utf-16-le")) // 2
            except UnicodeEncodeError:
                raise InputError(f"{path}: id {key}, {lang}: text holds a lone surrogate")
            if units > MAX_STRING_UNITS:
                raise InputError(f"{path}: id {key}, {lang}: text is longer than {MAX_STRING_UNITS} code units")
        # A translation left out would silently show another language's text.
        if languages is None:
            languages = list(texts)
        elif set(texts) != set(languages):
            raise InputError(f"{path}: id {key} has languages {sorted(texts)}, expected {sorted(languages)}")
        number = int(key)
        if number in strings:
            raise InputError(f"{path}: id {number} appears twice")
        strings[number] = texts
    return strings, languages or []


def parse_rcdata(items):
    """`items` are "id=file" texts; returns [(id, absolute file)] sorted by id."""
    result = {}
    for item in items:
        key, sep, file = item.partition("=")
        if not sep or not re.fullmatch(r"[0-9]+", key) or not 0 < int(key) <= MAX_RESOURCE_ID:
            raise InputError(f"RCDATA item {item!r}: expected <id>=<file> with an id from 1 to {MAX_RESOURCE_ID}")
        if int(key) in result:
            raise InputError(f"RCDATA id {key} given twice")
        if not os.path.isfile(file):
            raise InputError(f"RCDATA {key}: file {file!r} not found")
        result[int(key)] = os.path.abspath(file)
    return sorted(result.items())


def utf16_units(text):
    data = text.encode("utf-16-le")
    return [int.from_bytes(data[i:i + 2], "little") for i in range(0, len(data), 2)]


# ---- resource script -------------------------------------------------------------------------

def rc_string(text):
    """An L"" literal for windres: ASCII as is, everything else as \\xNNNN (windres reads exactly four
    hex digits in wide strings, so a following hex digit is safe)."""
    out = []
    for unit in utf16_units(text):
        if unit == 0x22:
            out.append('""')
        elif unit == 0x5C:
            out.append("\\\\")
        elif unit == 0x0A:
            out.append("\\n")
        elif unit == 0x3F:
            out.append("\\x003F")  # windres preprocesses the script: no trigraphs
        elif 0x20 <= unit < 0x7F:
            out.append(chr(unit))
        else:
            out.append(f"\\x{unit:04X}")
    return 'L"' + "".join(out) + '"'


def rc_path(path):
    # windres takes forward slashes on every host; a quote cannot be written in the name.
    if '"' in path:
        raise InputError(f"file name {path!r} contains a quote")
    return '"' + path.replace("\\", "/") + '"'


def build_rc(strings, languages, rcdata, source_name):
    lines = [f"// Generated by generate_resources.py from {source_name}; do not edit.", ""]
    for lang in languages:
        langid, primary, sub, name = LANGUAGES[lang]
        lines += [f"LANGUAGE 0x{primary:02X}, 0x{sub:02X}  // {name} ({langid})", "STRINGTABLE", "BEGIN"]
        lines += [f"  {number}, {rc_string(texts[lang])}" for number, texts in sorted(strings.items())]
        lines += ["END", ""]
    if rcdata:
        lines += ["LANGUAGE 0x00, 0x00  // LANG_NEUTRAL, SUBLANG_NEUTRAL"]
        lines += [f"{number} RCDATA {rc_path(file)}" for number, file in rcdata]
        lines += [""]
    return "\n".join(lines)


# ---- host C++ source -------------------------------------------------------------------------

def cpp_string(text):
    """A u"" literal. Control characters become octal escapes (always three digits, so the next
    character cannot extend them); other non-ASCII characters become universal character names."""
    out = []
    for ch in text:
        code = ord(ch)
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "?":
            out.append("\\?")  # no trigraphs
        elif code < 0x20 or code == 0x7F:
            out.append(f"\\{code:03o}")
        elif code < 0x7F:
            out.append(ch)
        elif code <= 0xFFFF:
            out.append(f"\\u{code:04X}")
        else:
            out.append(f"\\U{code:08X}")
    return 'u"' + "".join(out) + '"'


def asm_path(path):
    # The path sits in an assembler string inside a C++ string literal: escape for both.
    escaped = path.replace("\\", "\\\\").replace('"', '\\"')
    return escaped.replace("\\", "\\\\").replace('"', '\\"')


def build_cpp(strings, languages, rcdata, source_name, symbol_prefix):
    lines = [
        f"// Generated by generate_resources.py from {source_name}; do not edit.",
        "#include <cstdint>",
        "#include <iterator>",
        "",
        '#include "platform/host/resource_registry.h"',
        "",
    ]
    symbols = []
    if rcdata:
        # .incbin keeps a 20 MiB payload as fast to compile as an empty file.
        lines.append("__asm__(")
        lines.append('    ".pushsection .rodata\\n"')
        for number, file in rcdata:
            begin = f"{symbol_prefix}_rcdata_{number}_begin"
            end = f"{symbol_prefix}_rcdata_{number}_end"
            symbols.append((number, begin, end))
            lines += [
                '    ".balign 16\\n"',
                f'    ".globl {begin}\\n.hidden {begin}\\n.type {begin}, @object\\n{begin}:\\n"',
                f'    ".incbin \\"{asm_path(file)}\\"\\n"',
                f'    ".globl {end}\\n.hidden {end}\\n{end}:\\n"',
                f'    ".size {begin}, {end} - {begin}\\n"',
            ]
        lines.append('    ".popsection\\n");')
        lines.append("")
        lines.append('extern "C" {')
        for _, begin, end in symbols:
            lines.append(f"extern const uint8_t {begin}[];")
            lines.append(f"extern const uint8_t {end}[];")
        lines.append("}")
        lines.append("")

    lines.append("namespace {")
    lines.append("")
    lines.append("using platform::host::ResourceData;")
    lines.append("using platform::host::ResourceString;")
    lines.append("")
    if strings:
        lines.append("const ResourceString kStrings[] = {")
        for lang in languages:
            langid = LANGUAGES[lang][0]
            for number, texts in sorted(strings.items()):
                lines.append(f"    {{{number}, {langid}, {cpp_string(texts[lang])}}},")
        lines.append("};")
    else:
        lines.append("const ResourceString* const kStrings = nullptr;")
    lines.append("")
    if symbols:
        lines.append("const ResourceData kRcData[] = {")
        for number, begin, end in symbols:
            lines.append(f"    {{{number}, {begin}, {end}}},")
        lines.append("};")
    else:
        lines.append("const ResourceData* const kRcData = nullptr;")
    lines.append("")
    string_count = "std::size(kStrings)" if strings else "0"
    data_count = "std::size(kRcData)" if symbols else "0"
    lines += [
        "// Before every other static object of the program, so that their constructors find the texts.",
        "[[gnu::init_priority(101)]] const platform::host::ResourceRegistration kRegistration(",
        f"    platform::host::ResourceTables{{{{kStrings, {string_count}}}, {{kRcData, {data_count}}}}});",
        "",
        "}  // namespace",
        "",
    ]
    return "\n".join(lines)


def write_if_changed(path, text):
    """Writes only changed text, so that an unchanged table does not rebuild its users (the build
    tracks the embedded files themselves separately)."""
    try:
        with open(path, encoding="utf-8", newline="") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--strings", help="string table file (JSON)")
    parser.add_argument("--rcdata", action="append", default=[], metavar="ID=FILE", help="an RCDATA item")
    parser.add_argument("--rc", help="resource script to write")
    parser.add_argument("--cpp", help="host C++ source to write")
    parser.add_argument("--symbol-prefix", default="romwright", help="prefix of the embedded data symbols")
    args = parser.parse_args(argv)
    if not args.rc and not args.cpp:
        parser.error("nothing to write: give --rc and/or --cpp")
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", args.symbol_prefix):
        parser.error(f"--symbol-prefix {args.symbol_prefix!r} is not an identifier")
    try:
        strings, languages = load_strings(args.strings) if args.strings else ({}, [])
        rcdata = parse_rcdata(args.rcdata)
        source_name = os.path.basename(args.strings) if args.strings else "an RCDATA list"
        if args.rc:
            write_if_changed(args.rc, build_rc(strings, languages, rcdata, source_name))
        if args.cpp:
            write_if_changed(args.cpp, build_cpp(strings, languages, rcdata, source_name, args.symbol_prefix))
    except (InputError, OSError) as e:
        print(f"generate_resources: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
