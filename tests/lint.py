#!/usr/bin/env python3
"""The static analysers over the project's own C++ sources, each a test.

  lint.py format SOURCE-DIR
      clang-format finds nothing to change (.clang-format).
  lint.py tidy SOURCE-DIR BUILD-DIR PATTERN [CLANG-TIDY-ARGUMENT...]
      clang-tidy (.clang-tidy), with BUILD-DIR's compile commands, on the .cpp
      files whose paths match PATTERN (a regular expression, searched).
  lint.py cppcheck SOURCE-DIR
      cppcheck finds no warning, performance, portability or style fault.

The sources are the files git tracks, or, in an unpacked source release, every
file outside builds; none found means a broken checkout, not a clean one.
Headers are checked where they are included.
"""
import json
import os
import re
import subprocess
import sys
from pathlib import Path


def sources(source):
    if (source / ".git").exists():
        listed = subprocess.run(["git", "-C", source, "ls-files", "*.cpp", "*.h"], check=True, capture_output=True,
                                text=True).stdout.split()
    else:
        listed = sorted(str(p.relative_to(source)) for p in source.rglob("*") if p.suffix in (".cpp", ".h")
                        and not any(part.startswith("build") for part in p.relative_to(source).parts))
    if not listed:
        sys.exit(f"no C++ sources found in {source} (is this a git checkout?)")
    return listed


def run(command):
    """Runs an analyser; its findings, and its failure, are the test's."""
    print("+", " ".join(map(str, command)), flush=True)
    return subprocess.run(command, check=False).returncode


def tidy(source, build, pattern, extra):
    database = json.loads((build / "compile_commands.json").read_text())
    compiled = {str(Path(entry["directory"], entry["file"]).resolve()) for entry in database}
    files = [f for f in sources(source) if f.endswith(".cpp") and re.search(pattern, f)
             and str((source / f).resolve()) in compiled]
    if not files:
        sys.exit(f"no file of {build}'s compile commands matches {pattern}")
    jobs = str(os.cpu_count() or 2)
    # run-clang-tidy takes regular expressions; each file's own path, escaped, picks it alone.
    status = run(["run-clang-tidy", "-p", build, "-quiet", "-j", jobs,
                  *(f"-extra-arg={argument}" for argument in extra),
                  *(re.escape(str((source / f).resolve())) + "$" for f in files)])
    print(f"clang-tidy: {len(files)} files {'clean' if status == 0 else 'with findings'}")
    return status


def main(argv):
    if len(argv) < 3 or argv[1] not in ("format", "tidy", "cppcheck"):
        sys.exit(__doc__)
    source = Path(argv[2]).resolve()
    os.chdir(source)
    if argv[1] == "format":
        files = sources(source)
        status = run(["clang-format", "--dry-run", "--Werror", *files])
        print(f"clang-format: {len(files)} files {'clean' if status == 0 else 'to format'}")
        return status
    if argv[1] == "tidy":
        if len(argv) < 5:
            sys.exit(__doc__)
        return tidy(source, Path(argv[3]).resolve(), argv[4], argv[5:])
    files = [f for f in sources(source) if f.endswith(".cpp")]
    return run(["cppcheck", "--enable=warning,performance,portability,style", "--std=c++20",
                "--library=googletest", "--library=qt", "--error-exitcode=1", "--inline-suppr", "--quiet",
                f"-I{source}", *files])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
