#!/usr/bin/env python3
"""Writes the pictures of the shared image lists as SVG files, one folder per list, each file
named by its place in the list and what it shows. The pictures are put together from a few
glyphs in the colours of the icon set, so that every list looks alike. Run from this folder;
it rewrites the list folders and prints the resource entries for controls_ui.qrc."""
import math
import os
import shutil

INK = "#2b4f80"
GREY = "#5a6470"
LINE = "#7f8b99"
PAPER = "#ffffff"
PALE = "#dfe7f2"
GREEN = "#2e8b3a"
RED = "#c0392b"
ORANGE = "#e08a1e"
YELLOW = "#f2c14e"


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n{body}</svg>\n')


# ---- 16-pixel glyphs ----

def page(x=3.5, y=1.5, w=9, h=13):
    return (f'<path d="M{x} {y}h{w - 3}l3 3v{h - 3}h-{w}z" fill="{PAPER}" stroke="{GREY}"/>\n'
            f'<path d="M{x + w - 3} {y}v3h3" fill="none" stroke="{GREY}"/>\n')


def table(rows=3, cols=3, hi_row=None, hi_col=None):
    s = f'<rect x="1.5" y="2.5" width="13" height="11" fill="{PAPER}" stroke="{GREY}"/>\n'
    for r in range(rows + 1):
        y = 2.5 + 11 * r / (rows + 1)
        if r == hi_row:
            s += f'<rect x="1.5" y="{y}" width="13" height="{11 / (rows + 1)}" fill="{PALE}"/>\n'
    for c in range(cols + 1):
        x = 1.5 + 13 * c / (cols + 1)
        if c == hi_col:
            s += f'<rect x="{x}" y="2.5" width="{13 / (cols + 1)}" height="11" fill="{PALE}"/>\n'
    for r in range(1, rows + 1):
        y = 2.5 + 11 * r / (rows + 1)
        s += f'<path d="M1.5 {y:.2f}h13" stroke="{LINE}" stroke-width="0.8"/>\n'
    for c in range(1, cols + 1):
        x = 1.5 + 13 * c / (cols + 1)
        s += f'<path d="M{x:.2f} 2.5v11" stroke="{LINE}" stroke-width="0.8"/>\n'
    return s


def folder():
    return (f'<path d="M1.5 3.5h5l1.5 1.5h6.5v8.5h-13z" fill="{YELLOW}" stroke="#9a7a20"/>\n'
            f'<path d="M1.5 6.5h13" stroke="#9a7a20"/>\n')


def printer():
    return (f'<rect x="4.5" y="1.5" width="7" height="4" fill="{PAPER}" stroke="{GREY}"/>\n'
            f'<rect x="1.5" y="5.5" width="13" height="6" rx="1" fill="{PALE}" stroke="{INK}"/>\n'
            f'<rect x="4.5" y="9.5" width="7" height="5" fill="{PAPER}" stroke="{GREY}"/>\n')


def picture():
    return (f'<rect x="1.5" y="2.5" width="13" height="11" fill="{PAPER}" stroke="{GREY}"/>\n'
            f'<path d="M2.5 12.5l4-5 3 3 2-2 3 4z" fill="{GREEN}"/>\n'
            f'<circle cx="11" cy="5.5" r="1.5" fill="{ORANGE}"/>\n')


def fx():
    return (f'<path d="M9 2.5c-2 0-2.5 1-2.8 3l-1.4 7c-.3 1.6-1 2-2.3 2" fill="none" '
            f'stroke="{INK}" stroke-width="1.4"/>\n'
            f'<path d="M4 6.5h5" stroke="{INK}" stroke-width="1.3"/>\n'
            f'<path d="M10 8l4 5M14 8l-4 5" stroke="{GREEN}" stroke-width="1.3"/>\n')


def chain(broken=False):
    s = (f'<rect x="1.5" y="5.5" width="7" height="5" rx="2.5" fill="none" stroke="{INK}" '
         f'stroke-width="1.4"/>\n')
    s += (f'<rect x="7.5" y="5.5" width="7" height="5" rx="2.5" fill="none" '
          f'stroke="{INK}" stroke-width="1.4"/>\n')
    if broken:
        s += f'<path d="M8 2v3M8 11v3" stroke="{RED}" stroke-width="1.4"/>\n'
    return s


def lock(open_=False):
    arc = "M5.5 7.5v-2a2.5 2.5 0 0 1 5 0" + ("" if open_ else "v2")
    return (f'<path d="{arc}" fill="none" stroke="{GREY}" stroke-width="1.4"/>\n'
            f'<rect x="3.5" y="7.5" width="9" height="7" rx="1" fill="{YELLOW}" stroke="#9a7a20"/>\n')


def arrow(direction, color=INK):
    paths = {
        "up": "M8 2l5 6h-3v6h-4v-6h-3z",
        "down": "M8 14l5-6h-3v-6h-4v6h-3z",
        "left": "M2 8l6-5v3h6v4h-6v3z",
        "right": "M14 8l-6-5v3h-6v4h6v3z",
    }
    return f'<path d="{paths[direction]}" fill="{PALE}" stroke="{color}"/>\n'


def bar_arrow(direction):
    s = arrow(direction)
    ends = {"up": "M2.5 1.5h11", "down": "M2.5 14.5h11", "left": "M1.5 2.5v11",
            "right": "M14.5 2.5v11"}
    return s + f'<path d="{ends[direction]}" stroke="{INK}" stroke-width="1.4"/>\n'


def magnifier(sign=None):
    s = (f'<circle cx="6.5" cy="6.5" r="4.5" fill="{PALE}" stroke="{INK}" stroke-width="1.5"/>\n'
         f'<path d="M10 10l4.5 4.5" stroke="{INK}" stroke-width="2.2" stroke-linecap="round"/>\n')
    if sign:
        s += f'<path d="M4.5 6.5h4" stroke="{INK}" stroke-width="1.2"/>\n'
        if sign == "+":
            s += f'<path d="M6.5 4.5v4" stroke="{INK}" stroke-width="1.2"/>\n'
    return s


def letter(text, weight="bold", style="normal", deco="none"):
    return (f'<text x="8" y="12.5" font-family="sans-serif" font-size="11" font-weight="{weight}" '
            f'font-style="{style}" text-decoration="{deco}" text-anchor="middle" '
            f'fill="{INK}">{text}</text>\n')


def lines_aligned(kind):
    rows = [(2, 12), (2, 9), (2, 12), (2, 8)]
    s = ""
    for i, (x, w) in enumerate(rows):
        if kind == "center":
            x = 8 - w / 2
        elif kind == "right":
            x = 14 - w
        s += f'<path d="M{x} {3.5 + 3 * i}h{w}" stroke="{INK}" stroke-width="1.3"/>\n'
    return s


def badge(kind, x=10.5, y=10.5):
    """A small mark in the lower right corner."""
    circle = f'<circle cx="{x + 2}" cy="{y + 2}" r="3.2" fill="{{}}" stroke="{PAPER}"/>\n'
    if kind == "plus":
        return (circle.format(GREEN) +
                f'<path d="M{x + 2} {y}v4M{x} {y + 2}h4" stroke="{PAPER}" stroke-width="1.3"/>\n')
    if kind == "minus":
        return circle.format(RED) + f'<path d="M{x} {y + 2}h4" stroke="{PAPER}" stroke-width="1.3"/>\n'
    if kind == "check":
        return (circle.format(GREEN) +
                f'<path d="M{x} {y + 2}l1.4 1.4 2.6-2.8" fill="none" stroke="{PAPER}" '
                f'stroke-width="1.2"/>\n')
    if kind == "cross":
        return (circle.format(RED) +
                f'<path d="M{x + .6} {y + .6}l2.8 2.8M{x + 3.4} {y + .6}l-2.8 2.8" '
                f'stroke="{PAPER}" stroke-width="1.2"/>\n')
    if kind == "pencil":
        return (f'<path d="M{x - 3} {y + 4.5}l1-3 5-5 2 2-5 5z" fill="{ORANGE}" '
                f'stroke="#8a4a10" stroke-width=".8"/>\n')
    if kind == "arrow":
        return (f'<path d="M{x - 1} {y + 2}h4.5M{x + 2} {y - .5}l2.5 2.5-2.5 2.5" fill="none" '
                f'stroke="{GREEN}" stroke-width="1.4"/>\n')
    if kind == "star":
        pts = " ".join(f"{x + 2 + 3.2 * math.cos(math.radians(-90 + 36 * k)) * (1 if k % 2 == 0 else .45):.2f},"
                       f"{y + 2 + 3.2 * math.sin(math.radians(-90 + 36 * k)) * (1 if k % 2 == 0 else .45):.2f}"
                       for k in range(10))
        return f'<polygon points="{pts}" fill="{YELLOW}" stroke="#9a7a20" stroke-width=".6"/>\n'
    raise ValueError(kind)


def row_band(col=False):
    if col:
        return f'<rect x="6" y="2.5" width="4" height="11" fill="{PALE}" stroke="{INK}"/>\n'
    return f'<rect x="1.5" y="6" width="13" height="4" fill="{PALE}" stroke="{INK}"/>\n'


def grid_base():
    return table(3, 3)


def sigma():
    return f'<path d="M12.5 3.5h-9l5 4.5-5 4.5h9" fill="none" stroke="{INK}" stroke-width="1.5"/>\n'


def person(x=8, scale=1.0, color=INK):
    r = 2.6 * scale
    return (f'<circle cx="{x}" cy="{5 * scale + .5}" r="{r}" fill="{PALE}" stroke="{color}"/>\n'
            f'<path d="M{x - 5 * scale} {14.5}c0-4 2-5.5 {5 * scale} -5.5s{5 * scale} 1.5 '
            f'{5 * scale} 5.5z" fill="{PALE}" stroke="{color}"/>\n')


def database():
    return (f'<ellipse cx="8" cy="3.5" rx="5.5" ry="2" fill="{PALE}" stroke="{INK}"/>\n'
            f'<path d="M2.5 3.5v9c0 1.1 2.5 2 5.5 2s5.5-.9 5.5-2v-9" fill="{PALE}" stroke="{INK}"/>\n'
            f'<path d="M2.5 7.5c0 1.1 2.5 2 5.5 2s5.5-.9 5.5-2" fill="none" stroke="{INK}"/>\n')


def window(split=None):
    s = (f'<rect x="1.5" y="2.5" width="13" height="11" fill="{PAPER}" stroke="{INK}"/>\n'
         f'<rect x="1.5" y="2.5" width="13" height="2.5" fill="{INK}"/>\n')
    if split == "v":
        s += f'<path d="M8 5v8.5" stroke="{INK}"/>\n'
    elif split == "h":
        s += f'<path d="M1.5 9h13" stroke="{INK}"/>\n'
    elif split == "cascade":
        s = (f'<rect x="1.5" y="1.5" width="9" height="8" fill="{PAPER}" stroke="{INK}"/>\n'
             f'<rect x="5.5" y="6.5" width="9" height="8" fill="{PAPER}" stroke="{INK}"/>\n'
             f'<rect x="5.5" y="6.5" width="9" height="2" fill="{INK}"/>\n')
    return s


def calculator():
    s = (f'<rect x="3.5" y="1.5" width="9" height="13" rx="1" fill="{PALE}" stroke="{INK}"/>\n'
         f'<rect x="5" y="3" width="6" height="3" fill="{PAPER}" stroke="{GREY}" stroke-width=".6"/>\n')
    for r in range(3):
        for c in range(3):
            s += f'<rect x="{5 + 2.2 * c}" y="{7.5 + 2.2 * r}" width="1.5" height="1.5" fill="{INK}"/>\n'
    return s


def ruler():
    s = f'<rect x="1" y="5.5" width="14" height="5" fill="{YELLOW}" stroke="#9a7a20"/>\n'
    for k in range(1, 7):
        h = 2.5 if k % 2 == 0 else 1.5
        s += f'<path d="M{1 + 2 * k} 5.5v{h}" stroke="#9a7a20" stroke-width=".8"/>\n'
    return s


def chart():
    return (f'<path d="M1.5 1.5v13h13" fill="none" stroke="{GREY}"/>\n'
            f'<rect x="3.5" y="8" width="2.5" height="6" fill="{INK}"/>\n'
            f'<rect x="7.5" y="4" width="2.5" height="10" fill="{GREEN}"/>\n'
            f'<rect x="11.5" y="6" width="2.5" height="8" fill="{ORANGE}"/>\n')


def envelope():
    return (f'<rect x="1.5" y="3.5" width="13" height="9" fill="{PAPER}" stroke="{INK}"/>\n'
            f'<path d="M1.5 3.5l6.5 5 6.5-5" fill="none" stroke="{INK}"/>\n')


def sign(kind):
    if kind == "info":
        return (f'<circle cx="8" cy="8" r="6.5" fill="{INK}"/>\n'
                f'<path d="M8 7v5" stroke="{PAPER}" stroke-width="1.8"/>\n'
                f'<circle cx="8" cy="4.5" r="1" fill="{PAPER}"/>\n')
    if kind == "warning":
        return (f'<path d="M8 1.5l7 12.5h-14z" fill="{YELLOW}" stroke="#9a7a20"/>\n'
                f'<path d="M8 5.5v4.5" stroke="#000" stroke-width="1.6"/>\n'
                f'<circle cx="8" cy="12" r=".9" fill="#000"/>\n')
    if kind == "error":
        return (f'<circle cx="8" cy="8" r="6.5" fill="{RED}"/>\n'
                f'<path d="M5.5 5.5l5 5M10.5 5.5l-5 5" stroke="{PAPER}" stroke-width="1.8"/>\n')
    if kind == "question":
        return (f'<circle cx="8" cy="8" r="6.5" fill="{GREEN}"/>\n'
                f'<path d="M6 6.2a2 2 0 1 1 2.8 1.8c-.6.3-.8.7-.8 1.5v.5" fill="none" '
                f'stroke="{PAPER}" stroke-width="1.5"/>\n'
                f'<circle cx="8" cy="12" r=".9" fill="{PAPER}"/>\n')
    raise ValueError(kind)


def border(sides):
    s = f'<rect x="2.5" y="2.5" width="11" height="11" fill="none" stroke="{LINE}" stroke-dasharray="1 1"/>\n'
    d = {"top": "M2.5 2.5h11", "bottom": "M2.5 13.5h11", "left": "M2.5 2.5v11",
         "right": "M13.5 2.5v11"}
    for side in sides:
        s += f'<path d="{d[side]}" stroke="{INK}" stroke-width="1.6"/>\n'
    return s


def fill_bucket(color):
    return (f'<path d="M3 7l5-5 5 5-5 5z" fill="{PAPER}" stroke="{GREY}"/>\n'
            f'<rect x="1.5" y="12.5" width="13" height="2.5" fill="{color}"/>\n')


def merge(split=False):
    s = f'<rect x="1.5" y="3.5" width="13" height="9" fill="{PAPER}" stroke="{GREY}"/>\n'
    if split:
        s += f'<path d="M8 3.5v9" stroke="{GREY}"/>\n'
        s += f'<path d="M6.5 8h-4M4 6.5l-1.5 1.5 1.5 1.5M9.5 8h4M12 6.5l1.5 1.5-1.5 1.5" fill="none" stroke="{INK}"/>\n'
    else:
        s += f'<path d="M2.5 8h4M5 6.5l1.5 1.5-1.5 1.5M13.5 8h-4M11 6.5l-1.5 1.5 1.5 1.5" fill="none" stroke="{INK}"/>\n'
    return s


def sort(desc):
    s = f'<path d="M4 2v11M1.5 10.5l2.5 3 2.5-3" fill="none" stroke="{INK}" stroke-width="1.3"/>\n'
    sizes = [3, 5, 7] if not desc else [7, 5, 3]
    for i, w in enumerate(sizes):
        s += f'<path d="M8 {3.5 + 4 * i}h{w}" stroke="{GREY}" stroke-width="1.6"/>\n'
    return s


def station():
    return (f'<path d="M8 1.5v13" stroke="{INK}" stroke-width="1.4"/>\n'
            f'<path d="M8 2.5h5.5l-1.5 2 1.5 2h-5.5" fill="{RED}" stroke="{RED}"/>\n'
            f'<path d="M3 14.5h10" stroke="{GREY}" stroke-width="1.4"/>\n')


def memo():
    return (f'<path d="M2.5 2.5h11v8l-3 3h-8z" fill="#fff7c0" stroke="#9a7a20"/>\n'
            f'<path d="M10.5 13.5v-3h3" fill="none" stroke="#9a7a20"/>\n'
            f'<path d="M4.5 5.5h7M4.5 8h5" stroke="{LINE}"/>\n')


def key():
    return (f'<circle cx="5" cy="8" r="3" fill="{YELLOW}" stroke="#9a7a20"/>\n'
            f'<path d="M8 8h6.5M12 8v2.5M14 8v2" fill="none" stroke="#9a7a20" stroke-width="1.4"/>\n')


def clock():
    return (f'<circle cx="8" cy="8" r="6.5" fill="{PAPER}" stroke="{INK}"/>\n'
            f'<path d="M8 4v4l3 2" fill="none" stroke="{INK}" stroke-width="1.3"/>\n')


def stamp():
    return (f'<circle cx="8" cy="8" r="6" fill="none" stroke="{RED}" stroke-width="1.4"/>\n'
            f'<path d="M5 8h6M8 5v6" stroke="{RED}" stroke-width="1.2"/>\n')


def palette():
    s = f'<path d="M8 1.5a6.5 6.5 0 1 0 0 13c1.5 0 1.5-1.5 1-2.5s0-2 1.5-2h2.5c1 0 2-.8 2-2.5A6.5 6 0 0 0 8 1.5z" fill="{PAPER}" stroke="{GREY}"/>\n'
    for cx, cy, c in ((5, 5, RED), (8.5, 4, GREEN), (11.5, 6, INK), (4.5, 9, ORANGE)):
        s += f'<circle cx="{cx}" cy="{cy}" r="1.3" fill="{c}"/>\n'
    return s


def tree():
    return (f'<rect x="1.5" y="1.5" width="5" height="3" fill="{PALE}" stroke="{INK}"/>\n'
            f'<rect x="8.5" y="6.5" width="6" height="3" fill="{PALE}" stroke="{INK}"/>\n'
            f'<rect x="8.5" y="11.5" width="6" height="3" fill="{PALE}" stroke="{INK}"/>\n'
            f'<path d="M4 4.5v9h4.5M4 8h4.5" fill="none" stroke="{GREY}"/>\n')


def clip():
    return (f'<path d="M10.5 4.5v7a2.5 2.5 0 0 1-5 0v-8a1.5 1.5 0 0 1 3 0v7" fill="none" '
            f'stroke="{GREY}" stroke-width="1.3"/>\n')


def archive():
    return (f'<rect x="1.5" y="2.5" width="13" height="3" fill="{PALE}" stroke="{INK}"/>\n'
            f'<path d="M2.5 5.5v8h11v-8" fill="{PAPER}" stroke="{INK}"/>\n'
            f'<path d="M6 8h4" stroke="{INK}" stroke-width="1.4"/>\n')


def menu_icons():
    """The menu images: commands of the editors and the main window."""
    return [
        ("select-all", table() + f'<rect x="1.5" y="2.5" width="13" height="11" fill="{INK}" fill-opacity=".25"/>\n'),
        ("redo", f'<path d="M3 9a5 5 0 0 1 9-3" fill="none" stroke="{INK}" stroke-width="1.6"/>\n'
                 f'<path d="M13 2.5v4.5h-4.5" fill="none" stroke="{INK}" stroke-width="1.6"/>\n'),
        ("insert-row", table() + row_band() + badge("plus")),
        ("insert-column", table() + row_band(True) + badge("plus")),
        ("delete-row", table() + row_band() + badge("minus")),
        ("delete-column", table() + row_band(True) + badge("minus")),
        ("insert-sheet", page() + badge("plus")),
        ("delete-sheet", page() + badge("minus")),
        ("copy-sheet", page(1.5, 1.5, 8, 11) + page(6.5, 4.5, 8, 11)),
        ("rename-sheet", page() + badge("pencil")),
        ("sort-ascending", sort(False)),
        ("sort-descending", sort(True)),
        ("zoom-in", magnifier("+")),
        ("zoom-out", magnifier("-")),
        ("page-setup", page() + f'<rect x="5" y="6" width="6" height="7" fill="none" stroke="{INK}" stroke-dasharray="1 1"/>\n'),
        ("print-preview", page() + magnifier_small()),
        ("bold", letter("B")),
        ("italic", letter("I", style="italic")),
        ("underline", letter("U", deco="underline")),
        ("align-left", lines_aligned("left")),
        ("align-center", lines_aligned("center")),
        ("align-right", lines_aligned("right")),
        ("border-outside", border(["top", "bottom", "left", "right"])),
        ("border-top", border(["top"])),
        ("border-bottom", border(["bottom"])),
        ("border-left", border(["left"])),
        ("border-right", border(["right"])),
        ("fill-colour", fill_bucket(YELLOW)),
        ("font-colour", letter("A") + f'<rect x="2" y="13.5" width="12" height="2" fill="{RED}"/>\n'),
        ("merge-cells", merge()),
        ("split-cells", merge(True)),
        ("cell-link", chain()),
        ("cell-unlink", chain(True)),
        ("sum", sigma()),
        ("formula", fx()),
        ("insert-picture", picture() + badge("plus")),
        ("insert-object", page() + f'<rect x="5" y="6" width="5" height="5" fill="{GREEN}"/>\n' + badge("plus")),
        ("lock", lock()),
        ("unlock", lock(True)),
        ("first", bar_arrow("left")),
        ("previous", arrow("left")),
        ("next", arrow("right")),
        ("last", bar_arrow("right")),
        ("move-up", arrow("up")),
        ("move-down", arrow("down")),
        ("move-top", bar_arrow("up")),
        ("move-bottom", bar_arrow("down")),
        ("import", folder() + badge("arrow", 7, 7)),
        ("export", page() + badge("arrow")),
        ("export-pdf", page() + f'<rect x="2" y="8.5" width="9" height="5" fill="{RED}"/>\n'),
        ("mail", envelope()),
        ("information", sign("info")),
        ("warning", sign("warning")),
        ("error", sign("error")),
        ("question", sign("question")),
        ("folder", folder()),
        ("new-folder", folder() + badge("plus")),
        ("calculator", calculator()),
        ("ruler", ruler()),
        ("chart", chart()),
        ("column-width", table() + f'<path d="M3 8h10M4.5 6.5l-1.5 1.5 1.5 1.5M11.5 6.5l1.5 1.5-1.5 1.5" fill="none" stroke="{RED}"/>\n'),
        ("row-height", table() + f'<path d="M8 3.5v9M6.5 5l1.5-1.5 1.5 1.5M6.5 11l1.5 1.5 1.5-1.5" fill="none" stroke="{RED}"/>\n'),
        ("filter", f'<path d="M1.5 2.5h13l-5 6v5l-3 1.5v-6.5z" fill="{PALE}" stroke="{INK}"/>\n'),
        ("window-cascade", window("cascade")),
        ("window-tile-vertical", window("v")),
        ("window-tile-horizontal", window("h")),
        ("check", badge("check", 5.5, 5.5)),
        ("cancel", badge("cross", 5.5, 5.5)),
        ("memo", memo()),
        ("memo-delete", memo() + badge("minus")),
        ("station", station()),
        ("station-numbering", station() + badge("pencil")),
        ("distance", ruler() + f'<path d="M1 13h14M2.5 11.5l-1.5 1.5 1.5 1.5M13.5 11.5l1.5 1.5-1.5 1.5" fill="none" stroke="{INK}"/>\n'),
        ("stamp", stamp()),
        ("password", key()),
        ("user", person()),
        ("users", person(6, .85) + person(10.5, .85, GREEN)),
        ("database", database()),
        ("database-connect", database() + badge("check")),
        ("backup", archive() + badge("arrow")),
        ("restore", archive() + badge("arrow", 5, 1)),
        ("archive", archive()),
        ("attachment", clip()),
        ("palette", palette()),
        ("tree", tree()),
        ("tree-add", tree() + badge("plus")),
        ("tree-remove", tree() + badge("minus")),
        ("history", clock()),
        ("schedule", clock() + badge("check")),
        ("favourite", badge("star", 5.5, 5.5)),
        ("sheet-check", page() + badge("check")),
        ("sheet-error", page() + badge("cross")),
        ("sheet-import", page() + badge("arrow", 5, 1)),
        ("table-new", table() + badge("plus")),
        ("table-check", table() + badge("check")),
        ("table-edit", table() + badge("pencil")),
        ("picture-edit", picture() + badge("pencil")),
        ("picture-remove", picture() + badge("minus")),
        ("print-range", printer() + f'<rect x="1" y="0.5" width="14" height="15" fill="none" stroke="{RED}" stroke-dasharray="1.5 1"/>\n'),
        ("print-setup", printer() + badge("pencil")),
        ("formula-check", fx() + badge("check")),
        ("formula-error", fx() + badge("cross")),
        ("link-update", chain() + badge("arrow")),
        ("total", sigma() + f'<path d="M1.5 14.5h13" stroke="{INK}" stroke-width="1.2"/>\n'),
        ("subtotal", sigma() + f'<path d="M1.5 14.5h6" stroke="{INK}" stroke-width="1.2"/>\n'),
        ("mail-send", envelope() + badge("arrow")),
        ("calculator-check", calculator() + badge("check")),
        ("folder-open", folder() + f'<path d="M3 13.5l2-5h11l-2 5z" fill="#f8dc8a" stroke="#9a7a20"/>\n'),
    ]


def magnifier_small():
    return (f'<circle cx="10" cy="10" r="3" fill="{PALE}" stroke="{INK}" stroke-width="1.2"/>\n'
            f'<path d="M12.2 12.2l2.5 2.5" stroke="{INK}" stroke-width="1.8" stroke-linecap="round"/>\n')


# ---- the other lists ----

def check_icons():
    box = f'<rect x="2.5" y="2.5" width="11" height="11" fill="{{}}" stroke="{{}}"/>\n'
    tick = '<path d="M4.5 8l2.5 2.5 4.5-5" fill="none" stroke="{}" stroke-width="1.8"/>\n'
    return [
        ("unchecked", box.format(PAPER, GREY)),
        ("checked", box.format(PAPER, GREY) + tick.format(INK)),
        ("unchecked-disabled", box.format("#f0f0f0", "#b0b0b0")),
        ("checked-disabled", box.format("#f0f0f0", "#b0b0b0") + tick.format("#a0a0a0")),
    ]


def mask_icons():
    """Fill patterns: line families at several angles and spacings, crossings, dots, bricks."""
    icons = []
    for angle in (0, 90, 45, 135, 30, 60, 120, 150):
        for spacing in (2, 3, 4, 6):
            icons.append((f"lines-{angle}-{spacing}", hatch([angle], spacing)))
    for pair in ((0, 90), (45, 135), (30, 120), (60, 150)):
        for spacing in (2, 3, 4, 6):
            icons.append((f"cross-{pair[0]}-{pair[1]}-{spacing}", hatch(list(pair), spacing)))
    for spacing in (2, 3, 4, 5, 6):
        icons.append((f"dots-{spacing}", dots(spacing, False)))
        icons.append((f"dots-offset-{spacing}", dots(spacing, True)))
    for h in (3, 4, 5, 6):
        icons.append((f"bricks-{h}", bricks(h, False)))
        icons.append((f"bricks-vertical-{h}", bricks(h, True)))
    for w in (1, 2, 3):
        icons.append((f"waves-{w}", waves(w)))
    for density in (1, 2, 3, 4):
        icons.append((f"shade-{density}", shade(density)))
    for size in (3, 4, 5, 6):
        icons.append((f"checks-{size}", checks(size)))
    icons.append(("solid", f'<rect x="0" y="0" width="16" height="16" fill="{INK}"/>\n'))
    icons.append(("blank", f'<rect x=".5" y=".5" width="15" height="15" fill="{PAPER}" stroke="{LINE}"/>\n'))
    for k in (3, 4, 5, 6, 8):
        icons.append((f"grid-dotted-{k}", hatch([0, 90], k, dash="1 1")))
    for k in (2, 3, 4, 5, 6):
        icons.append((f"zigzag-{k}", zigzag(k)))
    return icons


def zigzag(step):
    s = ""
    for y in range(2, 18, step + 2):
        pts = " ".join(f"{x},{y + (step if (x // step) % 2 else 0) / 2}" for x in range(0, 17, step))
        s += f'<polyline points="{pts}" fill="none" stroke="{INK}" stroke-width=".8"/>\n'
    return clip_wrap(s)


def clip_wrap(body):
    return ('<clipPath id="c"><rect width="16" height="16"/></clipPath>\n'
            f'<g clip-path="url(#c)">\n{body}</g>\n')


def hatch(angles, spacing, width=.5, dash=None):
    s = ""
    for a in angles:
        r = math.radians(a)
        dx, dy = math.cos(r), math.sin(r)
        nx, ny = -dy, dx
        for k in range(-12, 13):
            off = k * spacing
            cx, cy = 8.5 + nx * off, 8.5 + ny * off  # on pixel centres, so thin lines stay crisp
            s += (f'<path d="M{cx - 14 * dx:.2f} {cy - 14 * dy:.2f}L{cx + 14 * dx:.2f} '
                  f'{cy + 14 * dy:.2f}" stroke="{INK}" stroke-width="{width}"'
                  + (f' stroke-dasharray="{dash}"' if dash else '') + '/>\n')
    return clip_wrap(s)


def dots(spacing, offset):
    s = ""
    for j, y in enumerate(range(1, 16, spacing)):
        shift = spacing / 2 if offset and j % 2 else 0
        x = 1 + shift
        while x < 16:
            s += f'<rect x="{x:.1f}" y="{y}" width="1" height="1" fill="{INK}"/>\n'
            x += spacing
    return s


def bricks(h, vertical):
    s = ""
    for j, y in enumerate(range(0, 16, h)):
        s += f'<path d="M0 {y + .5}h16" stroke="{INK}" stroke-width=".8"/>\n'
        x0 = 0 if j % 2 == 0 else h
        for x in range(x0, 16, 2 * h):
            s += f'<path d="M{x + .5} {y}v{h}" stroke="{INK}" stroke-width=".8"/>\n'
    if vertical:
        s = f'<g transform="rotate(90 8 8)">\n{s}</g>\n'
    return clip_wrap(s)


def waves(w):
    s = ""
    for y in range(2, 16, 4):
        s += (f'<path d="M0 {y}q2 -2 4 0t4 0 4 0 4 0" fill="none" stroke="{INK}" '
              f'stroke-width="{.6 * w:.1f}"/>\n')
    return s


def shade(density):
    grey = ["#e8e8e8", "#c8c8c8", "#a0a0a0", "#707070"][density - 1]
    return f'<rect x="0" y="0" width="16" height="16" fill="{grey}"/>\n'


def checks(size):
    s = ""
    for y in range(0, 16, size):
        for x in range(0, 16, size):
            if (x // size + y // size) % 2 == 0:
                s += f'<rect x="{x}" y="{y}" width="{size}" height="{size}" fill="{INK}"/>\n'
    return s


def ref_figures():
    """The six figures of the figure input dialog, 64 x 64, each in four states: the plain
    figure, then dimension A, B and C drawn in red (the dialog shows the state of the dimension
    row the cursor is on). A figure without C repeats its plain state."""
    def line(x1, y1, x2, y2, hi=False, dash=False):
        d = ' stroke-dasharray="3 2"' if dash else ""
        return (f'<path d="M{x1} {y1}L{x2} {y2}" stroke="{RED if hi else INK}" '
                f'stroke-width="{3 if hi else 1.5}"{d} fill="none"/>\n')

    def label(x, y, t, hi=False):
        return (f'<text x="{x}" y="{y}" font-family="sans-serif" font-size="10" '
                f'font-weight="{"bold" if hi else "normal"}" fill="{RED if hi else GREY}" '
                f'text-anchor="middle">{t}</text>\n')

    def face(points):
        return f'<path d="M{points}z" fill="{PALE}" stroke="{INK}" stroke-width="1.5"/>\n'

    def heron(v):
        return (face("8 52L56 52L40 12") + line(8, 52, 56, 52, v == 1) +
                line(56, 52, 40, 12, v == 2) + line(40, 12, 8, 52, v == 3) +
                label(32, 62, "A", v == 1) + label(55, 30, "B", v == 2) + label(17, 30, "C", v == 3))

    def triangle(v):
        return (face("8 52L56 52L24 10") + line(8, 52, 56, 52, v == 1) +
                line(24, 10, 24, 52, v == 2, True) +
                label(32, 62, "A", v == 1) + label(17, 34, "B", v == 2))

    def rectangle(v):
        return (face("10 16L54 16L54 50L10 50") + line(10, 50, 54, 50, v == 1) +
                line(54, 16, 54, 50, v == 2) + label(32, 61, "A", v == 1) + label(60, 36, "B", v == 2))

    def trapezoid(v):
        return (face("20 14L44 14L56 50L8 50") + line(20, 14, 44, 14, v == 1) +
                line(8, 50, 56, 50, v == 2) + line(32, 14, 32, 50, v == 3, True) +
                label(32, 10, "A", v == 1) + label(32, 61, "B", v == 2) + label(26, 36, "C", v == 3))

    def sector(v):
        arc = RED if v == 2 else INK
        return (f'<circle cx="32" cy="34" r="22" fill="none" stroke="{LINE}" stroke-width="1" '
                f'stroke-dasharray="3 2"/>\n'
                f'<path d="M32 34L13 23A22 22 0 0 1 51 23z" fill="{PALE}" stroke="{INK}" '
                f'stroke-width="1.5"/>\n' + line(10, 34, 54, 34, v == 1) +
                f'<path d="M25 30A8 8 0 0 1 39 30" fill="none" stroke="{arc}" '
                f'stroke-width="{3 if v == 2 else 1.5}"/>\n' +
                label(32, 48, "A", v == 1) + label(32, 24, "B", v == 2))

    def obelisk(v):
        # Bottom A by D, top B by U, height C, drawn obliquely.
        return (face("6 54L44 54L58 42L20 42") + face("18 18L38 18L46 12L26 12") +
                f'<path d="M6 54L18 18M44 54L38 18M58 42L46 12" stroke="{INK}" '
                f'stroke-width="1.5" fill="none"/>\n' + line(6, 54, 44, 54, v == 1) +
                line(18, 18, 38, 18, v == 2) + line(52, 18, 52, 46, v == 3, True) +
                label(25, 63, "A", v == 1) + label(28, 10, "B", v == 2) + label(59, 30, "C", v == 3))

    figures = [("heron", heron), ("triangle", triangle), ("rectangle", rectangle),
               ("trapezoid", trapezoid), ("sector", sector), ("obelisk", obelisk)]
    return [(f"{name}-{state}", draw(v)) for name, draw in figures
            for v, state in enumerate(["plain", "a", "b", "c"])]


def collate_icons():
    """Printing copies not collated (each page together) and collated (each copy whole),
    112 x 54: the print dialog shows picture 1 for collated copies."""
    def stack(x, pages):
        # The first page lies in front.
        s = ""
        for k in reversed(range(len(pages))):
            px, py = x + 5 * k, 4 + 4 * k
            s += (f'<path d="M{px + .5} {py + .5}h15l5 5v22h-20z" fill="{PAPER}" stroke="{GREY}"/>\n'
                  f'<text x="{px + 10.5}" y="{py + 19}" font-family="sans-serif" font-size="11" '
                  f'text-anchor="middle" fill="{INK}">{pages[k]}</text>\n')
        return s
    return [
        ("not-collated", stack(2, "11") + stack(39, "22") + stack(76, "33")),
        ("collated", stack(4, "123") + stack(60, "123")),
    ]


def ren_icons():
    """Link states of linked cells."""
    return [
        ("link", chain()),
        ("link-broken", chain(True)),
        ("link-source", chain() + badge("arrow")),
        ("link-target", chain() + badge("check")),
        ("link-add", chain() + badge("plus")),
        ("link-remove", chain() + badge("minus")),
    ]


def module_icons():
    """The parts of the program, each on a coloured tile."""
    def tile(color, body):
        return (f'<rect x=".5" y=".5" width="15" height="15" rx="3" fill="{color}" stroke="{GREY}"/>\n'
                f'<g transform="translate(2 2) scale(.75)">\n{body}</g>\n')
    return [
        ("design", tile("#e3ecf8", tree())),
        ("calculation-sheets", tile("#e8f4e4", page())),
        ("tally-sheets", tile("#fdf3dc", table())),
        ("summaries", tile("#f6e6f6", sigma())),
        ("output", tile("#e3ecf8", printer())),
        ("cost-calculation", tile("#e8f4e4", calculator())),
        ("case-data", tile("#fdf3dc", archive())),
        ("revisions", tile("#f6e6f6", clock())),
        ("schedule", tile("#e3ecf8", chart())),
        ("masters", tile("#e8f4e4", database())),
        ("figures", tile("#fdf3dc", picture())),
        ("settings", tile("#f6e6f6", key())),
        ("users", tile("#e3ecf8", person())),
    ]


def edit_bar_icons():
    """The formatting buttons of the sheet editors' edit tool bar (single pictures, not a list)."""
    across = (lines_aligned("center") +
              f'<path d="M1 1.5v13M15 1.5v13" stroke="{GREY}" stroke-width="1"/>\n')
    return [
        ("align-left", lines_aligned("left")),
        ("align-center", lines_aligned("center")),
        ("align-right", lines_aligned("right")),
        ("align-center-across", across),
        ("bold", letter("B")),
        ("italic", letter("I", style="italic")),
        ("underline", letter("U", deco="underline")),
        ("fill-colour", f'<path d="M3 7l5-5 5 5-5 5z" fill="{PAPER}" stroke="{GREY}"/>\n'),
        ("font-colour", letter("A")),
        ("borders", border(["top", "bottom", "left", "right"]) +
         f'<path d="M8 2.5v11M2.5 8h11" stroke="{LINE}" stroke-width=".8"/>\n'),
    ]


LISTS = [
    ("ImgCheck", 16, 16, check_icons),
    ("ImgMask", 16, 16, mask_icons),
    ("ImgRefFigList", 64, 64, ref_figures),
    ("ImgCollateList", 112, 54, collate_icons),
    ("ImgMan", 16, 16, lambda: [("person", person())]),
    ("ImgMenu", 16, 16, menu_icons),
    ("ImgRen", 16, 16, ren_icons),
    ("ImgModule", 16, 16, module_icons),
]
COUNTS = {"ImgCheck": 4, "ImgMask": 89, "ImgRefFigList": 24, "ImgCollateList": 2, "ImgMan": 1,
          "ImgMenu": 108, "ImgRen": 6, "ImgModule": 13}


def main():
    entries = []
    for name, w, h, make in LISTS:
        icons = make()
        assert len(icons) == COUNTS[name], (name, len(icons))
        assert len({n for n, _ in icons}) == len(icons), name
        folder_ = os.path.join("lists", name)
        shutil.rmtree(folder_, ignore_errors=True)
        os.makedirs(folder_)
        for i, (label, body) in enumerate(icons):
            file = f"{i:03d}-{label}.svg"
            with open(os.path.join(folder_, file), "w") as f:
                f.write(svg(w, h, body))
            entries.append(f'    <file alias="{name}/{file}">icons/lists/{name}/{file}</file>')
    for label, body in edit_bar_icons():
        with open(f"{label}.svg", "w") as f:
            f.write(svg(16, 16, body))
        entries.append(f'    <file alias="{label}.svg">icons/{label}.svg</file>')
    print("\n".join(entries))


if __name__ == "__main__":
    main()
