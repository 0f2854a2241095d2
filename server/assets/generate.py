#!/usr/bin/env python3
"""Writes the church's decks: template.pptx, birthday/01.pptx..12.pptx and themes/<key>.pptx.

    python3 generate.py --out DIR

Standard library only; the output is the same bytes on every run (stored entries, fixed order,
fixed timestamps).
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from decks import BIRTHDAY_MONTHS, THEMES, birthday_deck, template_slides, theme_slide  # noqa: E402
from ooxml import write_package  # noqa: E402

PICTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pictures")


def load_pictures() -> dict[str, bytes]:
    media = {}
    for name in sorted(os.listdir(PICTURES)):
        if name.endswith((".png", ".jpg", ".jpeg")):
            with open(os.path.join(PICTURES, name), "rb") as f:
                media[name] = f.read()
    return media


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="output folder")
    out = parser.parse_args().out
    os.makedirs(os.path.join(out, "birthday"), exist_ok=True)
    os.makedirs(os.path.join(out, "themes"), exist_ok=True)
    media = load_pictures()
    write_package(os.path.join(out, "template.pptx"), template_slides(), media, "主日崇拜 Sunday Worship")
    for month in BIRTHDAY_MONTHS:
        write_package(os.path.join(out, "birthday", f"{month:02d}.pptx"), birthday_deck(month), media,
                      f"{month}月份生日 Birthdays")
    for key in THEMES:
        write_package(os.path.join(out, "themes", f"{key}.pptx"), [theme_slide(key)], media, key)


if __name__ == "__main__":
    main()
