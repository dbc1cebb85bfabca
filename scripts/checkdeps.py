#!/usr/bin/env python3
"""Checks that every file of the tree includes only headers of libraries its own library links.

Usage: checkdeps.py BUILD_DIR [BUILD_DIR ...]

Each BUILD_DIR is a configured build; CMake writes its link graph there (linkgraph.txt, see the
top-level CMakeLists.txt). Several builds (say one with the tests, one with the fuzz targets) are
read as one graph. Files of an optional tree (tests/, bench/, fuzz/) that no build configured are
left out, but for those a target of another tree compiles or includes.

A file belongs to the targets that compile it; a header to the targets that compile the source of
the same name beside it, else to the targets whose sources live in its folder (or the nearest
folder above that has some). An include is a fault when none of the included header's owners is
the including file's own target or something that target links, directly or through other links.
A header without a source of its name has its own includes checked for those targets of its
folder that include it (a test folder holds several executables). An object library counts as
part of each library it is folded into.

A header named internal.h or *_internal.h is its library's own: outside tests/, bench/ and fuzz/,
only files of that library include it.

Also faults: two targets that link each other (directly or not); a link written conditionally (a
generator expression in the graph, or if(TARGET) in a CMakeLists.txt); a direct link that none of
the target's files include; a source or header that belongs to no target. Prints each fault with
its file and line, and exits 1 if there is any.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_EXTS = (".c", ".cc", ".cpp", ".cxx")
HEADER_EXTS = (".h", ".hh", ".hpp", ".inl")
# Trees whose files may reach a library's internal headers, to test or measure it.
CHECKED_FROM_OUTSIDE = ("tests", "bench", "fuzz")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def rel(path):
    """Path relative to the tree's root, or None when it lies outside."""
    r = os.path.relpath(os.path.normpath(path), ROOT)
    return None if r == ".." or r.startswith("../") else r


def parent(d):
    return os.path.dirname(d)


def under(d, top):
    return top == "" or d == top or d.startswith(top + "/")


class Graph:
    def __init__(self):
        self.types = {}     # target -> CMake type
        self.home = {}      # target -> folder whose CMakeLists.txt made it
        self.sources = {}   # target -> set of files
        self.links = {}     # target -> list of raw link items
        self.dirs = set()   # folders CMake read
        self.faults = []

    def read(self, builddir):
        path = os.path.join(builddir, "linkgraph.txt")
        try:
            lines = open(path, encoding="utf-8").read().splitlines()
        except OSError as e:
            sys.exit(f"checkdeps: cannot read {path} ({e.strerror}); configure that build first")
        for line in lines:
            kind, _, rest = line.partition(" ")
            if kind == "dir":
                d = rel(rest)
                if d is not None:
                    self.dirs.add("" if d == "." else d)
            elif kind == "target":
                name, ttype, d = rest.split(" ", 2)
                d = rel(d)
                self.types[name] = ttype
                self.home[name] = "" if d in (None, ".") else d
                self.sources.setdefault(name, set())
                self.links.setdefault(name, [])
            elif kind == "source":
                name, f = rest.split(" ", 1)
                f = rel(f)
                if f is not None:
                    self.sources[name].add(f)
            elif kind == "link":
                name, item = rest.split(" ", 1)
                if item not in self.links[name]:
                    self.links[name].append(item)

    def finish(self):
        """Edges, closures and file owners, once every build is read."""
        self.edges = {}
        for t, items in self.links.items():
            self.edges[t] = []
            for item in items:
                if item.startswith("::@"):
                    continue  # CMake's marker for links made from another folder
                if "$<" in item:
                    self.faults.append(f"{self.home[t] or '.'}/CMakeLists.txt: {t} links {item}: "
                                       "links are written unconditionally")
                elif item in self.types:
                    self.edges[t].append(item)
        self.closures = {}
        for t in self.types:
            seen, todo = set(), [t]
            while todo:
                x = todo.pop()
                if x not in seen:
                    seen.add(x)
                    todo.extend(self.edges.get(x, []))
            self.closures[t] = seen
        for t, deps in sorted(self.edges.items()):
            for d in deps:
                if d != t and t in self.closures[d]:
                    self.faults.append(f"{self.home[t] or '.'}/CMakeLists.txt: {t} links {d}, which "
                                       f"links {t} back: links point one way")
        # An object library's objects end up inside the libraries that link it.
        self.scope = {t: set(c) for t, c in self.closures.items()}
        self.family = {t: {t} for t in self.types}  # a library with the object libraries folded in
        for t, deps in self.edges.items():
            for d in deps:
                if self.types[d] == "OBJECT_LIBRARY":
                    self.scope[d] |= self.closures[t]
                    self.family[t].add(d)
                    self.family[d].add(t)
        self.compiled = {}
        self.dirowners = {}
        for t, files in self.sources.items():
            for f in files:
                self.compiled.setdefault(f, set()).add(t)
                if under(parent(f), self.home[t]):
                    self.dirowners.setdefault(parent(f), set()).add(t)
            if not files and self.types[t] != "UTILITY":
                self.dirowners.setdefault(self.home[t], set()).add(t)

    def configured(self, f):
        """False for a file of an optional tree (bench/, fuzz/, tests/) this build left out."""
        top = f.split("/", 1)[0]
        return top in self.dirs or not os.path.exists(os.path.join(ROOT, top, "CMakeLists.txt"))

    def byname(self, f):
        """The targets compiling the file, or the source of the same name beside it."""
        if f in self.compiled:
            return self.compiled[f]
        stem = os.path.splitext(f)[0]
        for ext in SOURCE_EXTS:
            if stem + ext in self.compiled:
                return self.compiled[stem + ext]
        return None

    def byfolder(self, f):
        d = parent(f)
        while True:
            if d in self.dirowners:
                return self.dirowners[d]
            if d == "":
                return set()
            d = parent(d)

    def owners(self, f):
        """The targets a header belongs to, for the files that include it."""
        named = self.byname(f)
        return named if named is not None else self.byfolder(f)

    def checkers(self, f, reachedby):
        """The targets whose links bound the file's own includes. A header without a source of
        its name is checked as part of the targets of its folder that include it (a test folder
        holds several executables, each with its own links), else of those its includers link (a
        folder of helper libraries)."""
        named = self.byname(f)
        if named is not None:
            return named
        folder = self.byfolder(f)
        reaching = reachedby.get(f, set())
        linked = {t for t in folder if any(t in self.scope[r] for r in reaching)}
        return (folder & reaching) or linked or folder


def treefiles():
    for dirpath, dirnames, filenames in os.walk(ROOT):
        dirnames[:] = sorted(n for n in dirnames if not n.startswith(".")
                             and not os.path.exists(os.path.join(dirpath, n, "CMakeCache.txt"))
                             and not (dirpath == ROOT and n.startswith("build")))
        for n in sorted(filenames):
            if n.endswith(SOURCE_EXTS + HEADER_EXTS):
                yield rel(os.path.join(dirpath, n))


def includes(f):
    """(line number, included file) for each include of a file of the tree."""
    here = os.path.dirname(os.path.join(ROOT, f))
    with open(os.path.join(ROOT, f), encoding="utf-8", errors="replace") as fh:
        for n, line in enumerate(fh, 1):
            m = INCLUDE_RE.match(line)
            if not m:
                continue
            quote, name = m.groups()
            found = None
            if quote == '"' and os.path.isfile(os.path.join(here, name)):
                found = os.path.join(here, name)
            elif os.path.isfile(os.path.join(ROOT, name)):
                found = os.path.join(ROOT, name)
            if found:
                r = rel(found)
                if r is not None:
                    yield n, r


def internal(h):
    """Headers named internal.h or *_internal.h serve their own library's files only."""
    base = os.path.basename(h)
    return base == "internal.h" or base.endswith("_internal.h")


def names(targets):
    return ", ".join(sorted(targets))


def checkcmake(faults):
    conditional = re.compile(r"\bif\s*\(\s*(NOT\s+)?TARGET\b|TARGET_NAME_IF_EXISTS", re.IGNORECASE)
    for dirpath, dirnames, filenames in os.walk(ROOT):
        dirnames[:] = sorted(n for n in dirnames if not n.startswith(".")
                             and not os.path.exists(os.path.join(dirpath, n, "CMakeCache.txt"))
                             and not (dirpath == ROOT and n.startswith("build")))
        for n in sorted(filenames):
            if n != "CMakeLists.txt" and not n.endswith(".cmake"):
                continue
            f = rel(os.path.join(dirpath, n))
            with open(os.path.join(ROOT, f), encoding="utf-8", errors="replace") as fh:
                for i, line in enumerate(fh, 1):
                    if conditional.search(line.split("#", 1)[0]):
                        faults.append(f"{f}:{i}: a target's presence is tested; links and "
                                      "targets of the tree are unconditional")


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__.strip().splitlines()[2])
    g = Graph()
    for b in argv[1:]:
        g.read(b)
    g.finish()
    faults = list(g.faults)
    checkcmake(faults)

    files = list(treefiles())
    incs = {f: list(includes(f)) for f in files}
    reachedby = {}  # file -> targets that compile it or include it through their sources
    for t, sources in g.sources.items():
        seen, todo = set(), [f for f in sources if f in incs]
        while todo:
            f = todo.pop()
            if f in seen:
                continue
            seen.add(f)
            reachedby.setdefault(f, set()).add(t)
            todo.extend(h for _, h in incs.get(f, []))

    used = {t: set() for t in g.types}  # target -> targets whose headers its files include
    nfiles = nincludes = 0
    for f in files:
        configured = g.configured(f)
        if not configured and f not in reachedby:
            continue
        mine = g.checkers(f, reachedby)
        if not mine and not configured:
            # A file of a tree this build left out, compiled or included by a target it has.
            mine = reachedby[f]
        if not mine:
            faults.append(f"{f}: belongs to no target; add it to its folder's library")
            continue
        nfiles += 1
        for n, h in incs[f]:
            if h == f:
                continue
            nincludes += 1
            theirs = g.owners(h)
            if not theirs:
                continue  # reported as a file of its own
            for t in mine:
                used[t] |= theirs
            outside = sorted(t for t in mine if not theirs & g.scope[t])
            if outside:
                faults.append(f"{f}:{n}: includes {h} (of {names(theirs)}), which {names(outside)} "
                              "does not link")
            elif internal(h) and f.split("/", 1)[0] not in CHECKED_FROM_OUTSIDE:
                strangers = sorted(t for t in mine if not theirs & g.family[t])
                if strangers:
                    faults.append(f"{f}:{n}: includes {h}, internal to {names(theirs)}, from "
                                  f"{names(strangers)}; use its public headers")

    for t, deps in sorted(g.edges.items()):
        for d in deps:
            if g.types[d] == "OBJECT_LIBRARY" or d in used[t]:
                continue
            # A link may also be used through an object library folded into this one.
            if any(d in used[o] for o in g.edges[t] if g.types[o] == "OBJECT_LIBRARY"):
                continue
            faults.append(f"{g.home[t] or '.'}/CMakeLists.txt: {t} links {d}, but none of its files "
                          "include a header of it")

    for line in faults:
        print(line)
    if faults:
        print(f"checkdeps: {len(faults)} fault(s)")
        return 1
    print(f"checkdeps: {nfiles} files, {nincludes} includes, {len(g.types)} targets: every include "
          "is within its target's links")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
