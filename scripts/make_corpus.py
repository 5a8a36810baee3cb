#!/usr/bin/env python3
"""Writes a fixed benchmark corpus of web sources: about 1,500 files, about
70 MB, in nested folders, with mixed indentation and line ends, and some files
that are not web sources. The same seed always gives the same bytes.

usage: make_corpus.py OUTDIR
"""

import os
import random
import sys

SEED = 20240611
FILE_COUNT = 1500
TOTAL_BYTES = 70_000_000

WEB_KINDS = [  # extension, share of the web files
    (".html", 40), (".htm", 10), (".php", 25), (".asp", 10), (".aspx", 5), (".cfm", 10),
]
OTHER_KINDS = [".css", ".js", ".txt", ".png", ".jpg"]
WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed eiusmod tempor "
         "order customer price total shipping cart page archive news contact search "
         "&nbsp; caf\xe9 na\xefve \xa0nbsp").split(" ")
FOLDERS = ["site", "site/blog", "site/blog/2019", "site/blog/2020/drafts", "site/shop",
           "site/shop/cart", "site/admin/include", "site/admin/reports/monthly", "intranet",
           "intranet/hr/forms", "intranet/legacy/asp", "static/css", "static/js/vendor",
           "static/img", "docs"]


def sentence(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n))


def indent_unit(rng):
    return rng.choice(["  ", "    ", "\t", "\t ", "        "])


def html_lines(rng, target, unit):
    """Nested markup, as editors indent it; blank lines now and then."""
    tags = ["div", "section", "ul", "li", "table", "tr", "td", "form", "span", "nav"]
    lines, size, stack = [], 0, []
    while size < target:
        roll = rng.random()
        depth = len(stack) + 1
        if (roll < 0.3 and depth < 12) or not stack:
            tag = rng.choice(tags)
            line = unit * depth + f'<{tag} class="{rng.choice(WORDS)}-{rng.randrange(100)}">'
            stack.append(tag)
        elif roll < 0.55:
            line = unit * (depth - 1) + f"</{stack.pop()}>"
        elif roll < 0.62:
            line = rng.choice(["", " ", unit, unit * 3 + " "])
        else:
            line = unit * depth + f"<p>{sentence(rng, rng.randrange(2, 14))}</p>"
        lines.append(line)
        size += len(line) + 1
    while stack:
        lines.append(unit * len(stack) + f"</{stack.pop()}>")
    return ["<html>"] + lines + ["</html>"]


def script_lines(rng, target, unit, language):
    """Functions with nested blocks: PHP, ASP (VBScript) or CFML flavoured."""
    lines, size = [], 0
    while size < target:
        name = rng.choice(WORDS).strip("&;\xa0") + str(rng.randrange(1000))
        if language == "php":
            block = ["/**", " * " + sentence(rng, 6), " */", f"function {name}($items)", "{",
                     unit + "$total = 0;", unit + "foreach ($items as $item) {"]
            for _ in range(rng.randrange(1, 6)):
                block += [unit * 2 + f"if ($item['{rng.choice(WORDS)}'] > 0) {{",
                          unit * 3 + f"$total += $item['price'] * {rng.randrange(9)};",
                          unit * 2 + "}"]
            block += [unit + "}", unit + 'echo "<td>" . $total . "</td>";', "}", ""]
        elif language == "asp":
            block = [f"<% Function {name}(items)", unit + "Dim total", unit + "total = 0",
                     unit + "For Each item In items"]
            for _ in range(rng.randrange(1, 6)):
                block += [unit * 2 + f"If item(\"{rng.choice(WORDS)}\") > 0 Then",
                          unit * 3 + "total = total + item(\"price\")", unit * 2 + "End If"]
            block += [unit + "Next", unit + f"{name} = total", "End Function %>", ""]
        else:
            block = [f'<cffunction name="{name}">', unit + '<cfset total = 0>',
                     unit + '<cfloop array="#items#" index="item">']
            for _ in range(rng.randrange(1, 6)):
                block += [unit * 2 + '<cfif item.price GT 0>',
                          unit * 3 + f'<cfset total += item.price> <!--- {sentence(rng, 3)} --->',
                          unit * 2 + '</cfif>']
            block += [unit + '</cfloop>', '</cffunction>', ""]
        if rng.random() < 0.3:  # some markup between the code
            block += html_lines(rng, 400, unit)
        lines += block
        size += sum(len(line) + 1 for line in block)
    return lines


def join_lines(rng, lines, ending):
    if ending == "mixed":
        text = "".join(line + rng.choice(["\n", "\r\n", "\r", "\n\r"]) for line in lines)
    else:
        text = ending.join(lines) + ending
    if rng.random() < 0.1:  # no line end after the last line
        text = text.rstrip("\r\n")
    return text.encode("latin-1")


def web_file(rng, ext, size):
    unit = indent_unit(rng)
    if ext in (".html", ".htm"):
        lines = html_lines(rng, size, unit)
    elif ext == ".php":
        lines = script_lines(rng, size, unit, "php")
    elif ext in (".asp", ".aspx"):
        lines = script_lines(rng, size, unit, "asp")
    else:
        lines = script_lines(rng, size, unit, "cfm")
    ending = rng.choices(["\n", "\r\n", "\r", "mixed"], weights=[55, 37, 4, 4])[0]
    return join_lines(rng, lines, ending)


def other_file(rng, ext, size):
    if ext == ".png":
        return b"\x89PNG\r\n\x1a\n" + rng.randbytes(size)
    if ext == ".jpg":
        return b"\xff\xd8\xff\xe0\x00\x10JFIF\x00" + rng.randbytes(size)
    unit = indent_unit(rng)
    lines, total = [], 0
    while total < size:
        if ext == ".css":
            block = [f".{rng.choice(WORDS)} {{", unit + f"margin: {rng.randrange(20)}px;", "}"]
        elif ext == ".js":
            block = ["function f() {", unit + f"return {rng.randrange(99)};", "}"]
        else:
            block = [sentence(rng, 10), ""]
        lines += block
        total += sum(len(line) + 1 for line in block)
    return join_lines(rng, lines, rng.choice(["\n", "\r\n"]))


LARGE_PAGES = {7: 8_000_000, 507: 5_000_000, 1003: 3_000_000}  # file index: bytes


def plan(rng):
    """(relative path, kind, size) for every file, the sizes adding up to about
    TOTAL_BYTES: most files small, a long tail, and a few pages of several MB."""
    web_exts = [ext for ext, share in WEB_KINDS for _ in range(share)]
    entries = []
    for i in range(FILE_COUNT):
        other = i % 6 == 5
        ext = rng.choice(OTHER_KINDS) if other else rng.choice(web_exts)
        weight = rng.lognormvariate(0, 1.2)
        folder = rng.choice(FOLDERS)
        entries.append([f"{folder}/{'asset' if other else 'page'}{i:04d}{ext}", ext, weight])
    rest = TOTAL_BYTES - sum(LARGE_PAGES.values())
    scale = rest / sum(e[2] for i, e in enumerate(entries) if i not in LARGE_PAGES)
    for i, e in enumerate(entries):
        e[2] = LARGE_PAGES.get(i) or max(1, int(e[2] * scale))
    return entries


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    rng = random.Random(SEED)
    total = 0
    for path, ext, size in plan(rng):
        data = other_file(rng, ext, size) if ext in OTHER_KINDS else web_file(rng, ext, size)
        full = os.path.join(out, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
        total += len(data)
    # A few files that must come through untouched.
    special = {
        "site/empty.html": b"",
        "site/compact.html": b"<html>\r\n<p>already compact</p>\r\n</html>\r\n",
        "site/blank_lines_only.php": b"\r\n  \r\n\t\n",
        "site/utf16.htm": "<html>\n  <p>wide</p>\n</html>\n".encode("utf-16"),
        "site/nul_inside.asp": b"<%\n  x = 1\n\x00  binary tail\n%>\n",
        "site/UPPER.HTM": b"<HTML>\n    <BODY>\n    </BODY>\n</HTML>\n",
    }
    for path, data in special.items():
        with open(os.path.join(out, path), "wb") as f:
            f.write(data)
        total += len(data)
    print(f"corpus: {FILE_COUNT + len(special)} files, {total} bytes in {out}")


if __name__ == "__main__":
    main()
