#!/usr/bin/python3
"""Generates every game asset under assets/ (pictures, fonts, sounds, scene files) from code.

Usage: tools/gen_assets.py [--out DIR] [--only NAME[,NAME...]] [--preview FILE] [--check]
                          [--cvd-preview FILE]

Every module of tools/assetgen/ that defines generate(out_dir) runs, in sorted order. A module
returns the paths it wrote; they are printed relative to the output folder.
"""

import argparse
import filecmp
import importlib
import os
import pkgutil
import sys
import tempfile

TOOLS = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)

import assetgen  # noqa: E402  (needs the path above)


def modules():
    names = sorted(m.name for m in pkgutil.iter_modules(assetgen.__path__))
    found = []
    for name in names:
        mod = importlib.import_module("assetgen." + name)
        if callable(getattr(mod, "generate", None)):
            found.append((name, mod))
    return found


def run(found, wanted, out_dir, quiet=False):
    """Run the wanted generator modules into out_dir; returns every path written."""
    os.makedirs(out_dir, exist_ok=True)
    everything = []
    for name, mod in found:
        if wanted and name not in wanted:
            continue
        written = mod.generate(out_dir) or []
        everything += written
        if not quiet:
            print("%s: %d file(s)" % (name, len(written)))
            for path in written:
                print("  " + os.path.relpath(path, out_dir))
    return everything


def check(found, wanted, out_dir):
    """Regenerate into a scratch folder and compare byte for byte with out_dir."""
    with tempfile.TemporaryDirectory(prefix="quobo-assets-") as scratch:
        written = run(found, wanted, scratch, quiet=True)
        bad = []
        for path in written:
            rel = os.path.relpath(path, scratch)
            mine = os.path.join(out_dir, rel)
            if not os.path.exists(mine):
                bad.append("missing   " + rel)
            elif not filecmp.cmp(path, mine, shallow=False):
                bad.append("differs   " + rel)
    for line in bad:
        print(line)
    print("check: %d file(s), %d out of date" % (len(written), len(bad)))
    return 1 if bad else 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(REPO, "assets"),
                        help="output folder (default: the repository's assets/)")
    parser.add_argument("--only", default="",
                        help="comma-separated module names to run (default: all)")
    parser.add_argument("--preview", metavar="FILE",
                        help="after generating, paste every PNG of the output folder into FILE")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; report files of the output folder that differ "
                             "from a fresh run (exit status 1 if any)")
    parser.add_argument("--cvd-preview", metavar="FILE",
                        help="write only the colour-blind check sheet to FILE: bricks and "
                             "items in both looks under simulated deuteranopia and protanopia")
    args = parser.parse_args(argv)

    out_dir = os.path.abspath(args.out)
    wanted = {n for n in args.only.split(",") if n}
    found = modules()
    unknown = wanted - {name for name, _ in found}
    if unknown:
        print("gen_assets: no generator module named " + ", ".join(sorted(unknown)),
              file=sys.stderr)
        return 2
    if args.cvd_preview:
        from assetgen import cvdpreview

        print("cvd preview -> " + cvdpreview.sheet(os.path.abspath(args.cvd_preview)))
        return 0
    if args.check:
        return check(found, wanted, out_dir)
    run(found, wanted, out_dir)
    if args.preview:
        from assetgen import preview

        count = preview.contact_sheet(out_dir, os.path.abspath(args.preview))
        print("preview: %d picture(s) -> %s" % (count, args.preview))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
