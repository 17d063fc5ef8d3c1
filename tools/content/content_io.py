"""Writes a content script's files, or with --check reports the ones that differ from what the
script would write, so a hand edit to a generated file shows up."""
import sys
from pathlib import Path


def write_or_check(texts, root, script):
    """texts: {path: file text}. Returns the process exit code."""
    check = "--check" in sys.argv
    stale = []
    for path, text in texts.items():
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(str(Path(path).relative_to(root)))
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
    if stale:
        print(f"out of date (run tools/content/{script}):", ", ".join(stale))
        return 1
    return 0
