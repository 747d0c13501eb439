#!/usr/bin/env python3
"""Checks the engine's layering on the #include lines of source/ and include/.

1. A file includes nothing from a folder above its own. Order, low to high:
   platform, common, statechart, assets, sound, video, graphics, GUI,
   gamecomponents, minigames, net, then the application (the files at the top
   of source/ and include/). common includes nothing but common and platform.
2. Files under statechart/ and video/player/ reach no OGRE header, neither
   directly nor through the project's headers (they build without the
   precompiled header, which pulls OGRE in).

Usage: check-layers.py [repository root]. Prints every violation; exit code 1 if any.
"""
import os
import re
import sys

LAYERS = ["platform", "common", "statechart", "assets", "sound", "video", "graphics", "GUI",
          "gamecomponents", "minigames", "net", "application"]
RANK = {name: rank for rank, name in enumerate(LAYERS)}
# Allowed below common besides itself.
COMMON_MAY_USE = {"common", "platform"}
OGRE_FREE = [("statechart",), ("video", "player")]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def is_ogre_header(name):
    base = os.path.basename(name)
    top = name.split("/")[0]
    return base.startswith("Ogre") or top in ("OGRE", "Overlay", "Bites", "RTShaderSystem")


class Tree:
    def __init__(self, root):
        self.root = root
        self.files = []
        for top in ("source", "include"):
            for folder, _, names in os.walk(os.path.join(root, top)):
                for name in sorted(names):
                    if name.endswith((".h", ".hpp", ".cpp", ".cc", ".inl")):
                        self.files.append(os.path.relpath(os.path.join(folder, name), root))
        self.includes = {}

    def parts(self, path):
        """Path inside source/ or include/, as a tuple of folder names and the file name."""
        return tuple(path.split(os.sep)[1:])

    def layer(self, path):
        parts = self.parts(path)
        if len(parts) == 1:
            return "application"
        return parts[0]

    def resolve(self, path, quote, name):
        """The project file an include names (relative to the root), or None for outside headers."""
        candidates = [os.path.join("include", name)]
        if quote == '"':
            candidates.insert(0, os.path.join(os.path.dirname(path), name))
        for candidate in candidates:
            candidate = os.path.normpath(candidate)
            if os.path.isfile(os.path.join(self.root, candidate)):
                return candidate
        return None

    def read_includes(self, path):
        """[(line number, spelled name, project file or None)] of a file, cached."""
        if path not in self.includes:
            found = []
            with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as handle:
                in_comment = False
                for number, line in enumerate(handle, 1):
                    if in_comment:
                        if "*/" not in line:
                            continue
                        line = line.split("*/", 1)[1]
                        in_comment = False
                    if line.lstrip().startswith("/*") and "*/" not in line:
                        in_comment = True
                        continue
                    match = INCLUDE.match(line)
                    if match:
                        found.append((number, match.group(2), self.resolve(path, match.group(1), match.group(2))))
            self.includes[path] = found
        return self.includes[path]

    def ogre_chain(self, path, seen):
        """The include chain from path to an OGRE header, or None."""
        if path in seen:
            return None
        seen.add(path)
        for _, name, target in self.read_includes(path):
            if target is None:
                if is_ogre_header(name):
                    return [path, "<%s>" % name]
                continue
            chain = self.ogre_chain(target, seen)
            if chain:
                return [path] + chain
        return None


def check(root):
    tree = Tree(root)
    problems = []
    for path in tree.files:
        layer = tree.layer(path)
        if layer not in RANK:
            problems.append("%s: folder '%s' has no place in the layer order" % (path, layer))
            continue
        for number, name, target in tree.read_includes(path):
            if target is None:
                continue
            used = tree.layer(target)
            if used not in RANK:
                continue
            if RANK[used] > RANK[layer]:
                problems.append("%s:%d: %s includes %s from the higher layer %s"
                                % (path, number, layer, name, used))
            elif layer == "common" and used not in COMMON_MAY_USE:
                problems.append("%s:%d: common includes %s from %s" % (path, number, name, used))
        parts = tree.parts(path)
        for prefix in OGRE_FREE:
            if parts[:len(prefix)] == prefix:
                chain = tree.ogre_chain(path, set())
                if chain:
                    problems.append("%s reaches OGRE: %s" % (path, " -> ".join(chain)))
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(os.path.abspath(root))
    for problem in problems:
        print(problem)
    if problems:
        print("%d layering violation(s); the order is %s" % (len(problems), " < ".join(LAYERS)))
        return 1
    print("Layers ok: %s" % " < ".join(LAYERS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
