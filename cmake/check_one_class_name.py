#!/usr/bin/env python3
"""Fails when two of the given static libraries each define a class of one name.

Static libraries do not see each other's definitions: two classes zq::X in two libraries link
without a word, and the program then takes one class's virtual table or inline members for the
other's. A class counts as defined twice when two libraries hold its members (virtual table,
type information, member functions) from source files that have nothing in common and their
debugging information defines the class in different files (read with llvm-dwarfdump; without
it the line tables decide). A strong symbol defined in two libraries is reported as well.

Usage: check_one_class_name.py LIBRARY.a...
"""

import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# The project's own names; those of Qt and the standard library are theirs to keep apart.
OWN = "zq::"
# A header is compiled from its library's staging folder (zqinc/<target>/<path below src>), a
# source from below src/ (or tests/).
PROJECT_FILE = re.compile(r"(?:/zqinc/([^/]+)/|/(src|tests)/)([^\t]*?):\d+$")
STRONG = set("TDRB")
SPECIAL = re.compile(r"^(?:vtable|typeinfo|typeinfo name|VTT|construction vtable) for (.*)$")


def split_scope(name):
    """The part of a demangled function name before its own name: 'zq::A<int>::f(int)' gives
    'zq::A<int>'; '' for a free function or a name this does not take apart."""
    depth = 0
    last = -1
    i = 0
    while i < len(name):
        c = name[i]
        if c in "<([{":
            if c == "(" and depth == 0:
                break
            depth += 1
        elif c in ">)]}":
            depth -= 1
        elif c == ":" and depth == 0 and name.startswith("::", i):
            last = i
            i += 1
        i += 1
    return name[:last] if last > 0 else ""


def owning_class(name):
    special = SPECIAL.match(name)
    if special:
        return special.group(1)
    if "(" not in name or name.startswith("non-virtual thunk") or name.startswith("virtual thunk"):
        return ""
    return split_scope(name)


def is_class_evidence(name, cls):
    """A virtual table, type information, constructor or destructor: Cls is a class, not a
    namespace."""
    if SPECIAL.match(name):
        return True
    own = cls.rsplit("::", 1)[-1].split("<", 1)[0]
    return name.startswith(f"{cls}::{own}(") or name.startswith(f"{cls}::~{own}(")


def read_library(path):
    """(strong symbols, {scope: set of (owning library, project file)}, scopes known to be
    classes) of one library."""
    own = library_name(path)
    out = subprocess.run(["nm", "--defined-only", "-C", "-l", path], capture_output=True,
                         text=True, errors="replace")
    if out.returncode != 0:
        sys.exit(f"nm could not read {path}: {out.stderr.strip()}")
    strong = set()
    classes = {}
    known = set()
    for line in out.stdout.splitlines():
        parts = line.split(" ", 2)
        if len(parts) != 3 or len(parts[1]) != 1:
            continue
        kind, rest = parts[1], parts[2]
        name, _, where = rest.partition("\t")
        if not name.startswith(OWN) and not SPECIAL.match(name):
            continue
        if "(anonymous namespace)" in name or "{lambda" in name:
            continue
        if kind in STRONG and name.startswith(OWN) and not name.startswith(OWN + "qt_"):
            strong.add(name)
        if kind.islower():
            continue
        cls = owning_class(name)
        if not cls.startswith(OWN) or "(anonymous namespace)" in cls:
            continue
        if is_class_evidence(name, cls):
            known.add(cls)
        files = classes.setdefault(cls, set())
        found = PROJECT_FILE.search(where)
        if found:
            staged, folder, file = found.groups()
            files.add((staged or own, f"{folder or 'src'}/{file}"))
    return strong, classes, known


def library_name(path):
    return os.path.splitext(os.path.basename(path))[0].removeprefix("lib")


def stems(files):
    """A class's header and its source share a stem (Foo.h, Foo.cpp)."""
    return {os.path.splitext(f)[0] for _, f in files}


def one_class(lib_a, files_a, lib_b, files_b):
    """Whether the members two libraries hold come from one class: from files of one stem, or
    one library's from a header of the other (a class declared in Foo.h, written in Bar.cpp)."""
    return bool(stems(files_a) & stems(files_b)) or any(o == lib_b for o, _ in files_a) or any(
        o == lib_a for o, _ in files_b)


def listed(files):
    return ", ".join(sorted({f for _, f in files}))


DWARF_DUMP = shutil.which("llvm-dwarfdump")


def declared_in(path, cls):
    """{(None, file)} where the library's debugging information defines a class of Cls's own
    name (not its declarations); None without a reader for it."""
    if not DWARF_DUMP:
        return None
    name = cls[len(split_scope(cls)) + 2:] if split_scope(cls) else cls
    out = subprocess.run([DWARF_DUMP, f"--name={name}", path], capture_output=True, text=True,
                         errors="replace")
    files = set()
    for block in out.stdout.split("\n\n"):
        if not re.search(r"DW_TAG_(class|structure|union)_type", block):
            continue
        if "DW_AT_declaration\t(true)" in block:
            continue
        where = re.search(r'DW_AT_decl_file\t\("([^"]*)"\)', block)
        found = PROJECT_FILE.search(where.group(1) + ":0") if where else None
        if found:
            staged, folder, file = found.groups()
            files.add((None, f"{folder or 'src'}/{file}"))
    return files


def main(paths):
    if not paths:
        sys.exit(__doc__)
    names = [library_name(p) for p in paths]
    with ThreadPoolExecutor(max_workers=4) as pool:
        read = list(pool.map(read_library, paths))
    problems = []
    owners = {}
    known = set().union(*(k for _, _, k in read))
    for name, (strong, _, _) in zip(names, read):
        for symbol in strong:
            owners.setdefault(symbol, []).append(name)
    for symbol, libs in sorted(owners.items()):
        if len(libs) > 1:
            problems.append(f"{symbol} is defined in {' and '.join(libs)}.")
    holders = {}
    for name, (_, classes, _) in zip(names, read):
        for cls, files in classes.items():
            if files and cls in known:
                holders.setdefault(cls, []).append((name, files))
    path_of = dict(zip(names, paths))
    for cls, held in sorted(holders.items()):
        for i, (lib_a, files_a) in enumerate(held):
            clash = next(((lib_b, files_b) for lib_b, files_b in held[i + 1:]
                          if not one_class(lib_a, files_a, lib_b, files_b)), None)
            if not clash:
                continue
            lib_b, files_b = clash
            # The line tables of an object file can name the wrong file for a member: the
            # class's own definitions in the debugging information decide.
            declared_a = declared_in(path_of[lib_a], cls)
            declared_b = declared_in(path_of[lib_b], cls)
            if declared_a is None or declared_b is None:
                declared_a, declared_b = files_a, files_b  # no reader: the line tables stand
            elif not declared_a or not declared_b or declared_a & declared_b:
                continue
            problems.append(
                f"Two classes are named {cls}: one in {lib_a} ({listed(declared_a)}), "
                f"another in {lib_b} ({listed(declared_b)}). The program would use one "
                f"class's virtual table or members for the other's: give one of them another "
                f"name.")
            break
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"{len(paths)} libraries: no class name is defined twice.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
