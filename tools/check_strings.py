#!/usr/bin/env python3
"""Consistency check for the string tables and the language list in assets/.

Every assets/strings-xx.xml must be a well-formed XML document with a "Resources" root
whose "string" entries carry a "name" and a "text" attribute. English (strings-en.xml) is
the reference: every other table must hold exactly its tags, in the same order, without
duplicates, and each text must keep the placeholders of the English text ({s}, {num}, and
the single lower-case x that the game replaces in txt-percent). Line breaks (backslash n)
may differ between languages. languages.xml must list every table, and every language it
lists must have a table.

Usage: check_strings.py [--assets DIR]
Exit code 0 and a one-line summary when all is well, 1 with one message per problem.
"""

import argparse
import re
import sys
import xml.etree.ElementTree as ET
from collections import Counter
from pathlib import Path

REFERENCE = "en"
TABLE_NAME = re.compile(r"^strings-(.+)\.xml$")
BRACE_PLACEHOLDER = re.compile(r"\{[^{}\s]*\}")
# In this tag every lower-case x is replaced by a number, so it must occur exactly once.
PERCENT_TAG = "txt-percent"


class Report:
    def __init__(self):
        self.problems = []

    def add(self, where, message):
        self.problems.append(f"{where}: {message}")


def parse(path, root_name, report):
    """Returns the root element, or None after reporting why the file is unusable."""
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        report.add(path.name, f"not well-formed XML ({e})")
        return None
    except OSError as e:
        report.add(path.name, f"cannot be read ({e.strerror})")
        return None
    if root.tag != root_name:
        report.add(path.name, f'root element is "{root.tag}", expected "{root_name}"')
        return None
    return root


def load_table(path, report):
    """Returns the (name, text) entries of a table in document order, or None."""
    root = parse(path, "Resources", report)
    if root is None:
        return None
    entries = []
    for i, element in enumerate(root.iter("string"), 1):
        name = element.get("name")
        text = element.get("text")
        if name is None:
            report.add(path.name, f'string entry #{i} has no "name" attribute')
            continue
        if text is None:
            report.add(path.name, f'"{name}" has no "text" attribute')
            text = ""
        elif not text.strip(' \t\r\n'):  # a no-break space alone is a text (a digit group separator)
            report.add(path.name, f'"{name}" has an empty text')
        entries.append((name, text))
    if not entries:
        report.add(path.name, "contains no string entries")
    return entries


def placeholders(tag, text):
    """The placeholders a text must keep, as a multiset; line breaks are not counted."""
    found = Counter(BRACE_PLACEHOLDER.findall(text))
    if tag == PERCENT_TAG:
        found["x"] = text.count("x")
    return found


def describe(counter):
    items = sorted(counter.items())
    return ", ".join(f"{k}×{n}" if n != 1 else k for k, n in items if n) or "none"


def check_tables(assets, report):
    """Checks every table against English; returns {code: entry count} of the tables read."""
    paths = {}
    for path in sorted(assets.glob("strings-*.xml")):
        code = TABLE_NAME.match(path.name).group(1)
        if code != code.lower():
            report.add(path.name, "file name must use a lower-case language code")
        paths[code] = path

    if REFERENCE not in paths:
        report.add(str(assets), f"strings-{REFERENCE}.xml is missing; it is the reference and the fallback table")
        return {}
    reference = load_table(paths[REFERENCE], report)
    if reference is None:
        return {}

    ref_names = [name for name, _ in reference]
    ref_texts = dict(reversed(reference))  # first entry of a name wins, as in the game
    ref_set = set(ref_names)
    if ref_texts.get(PERCENT_TAG) is not None and placeholders(PERCENT_TAG, ref_texts[PERCENT_TAG])["x"] != 1:
        report.add(paths[REFERENCE].name, f'"{PERCENT_TAG}" must contain exactly one lower-case x')

    counts = {}
    for code, path in paths.items():
        entries = reference if code == REFERENCE else load_table(path, report)
        if entries is None:
            continue
        counts[code] = len(entries)
        names = [name for name, _ in entries]

        duplicates = sorted(n for n, c in Counter(names).items() if c > 1)
        if duplicates:
            report.add(path.name, "duplicate tags (only the first is used): " + ", ".join(duplicates))
        if code == REFERENCE:
            continue

        missing = [n for n in ref_names if n not in set(names)]
        extra = [n for n in dict.fromkeys(names) if n not in ref_set]
        if missing:
            report.add(path.name, "missing tags: " + ", ".join(missing))
        if extra:
            report.add(path.name, "extra tags: " + ", ".join(extra))
        if not missing and not extra and not duplicates and names != ref_names:
            at = next(i for i, (a, b) in enumerate(zip(names, ref_names)) if a != b)
            report.add(path.name, f'tags not in the order of strings-{REFERENCE}.xml '
                                  f'(entry #{at + 1} is "{names[at]}", expected "{ref_names[at]}")')

        seen = set()
        for name, text in entries:
            if name in seen or name not in ref_texts:
                continue
            seen.add(name)
            want = placeholders(name, ref_texts[name])
            got = placeholders(name, text)
            if got != want:
                report.add(path.name, f'"{name}" placeholders differ from English: '
                                      f"has {describe(got)}, expected {describe(want)}")
    return counts


def check_languages(assets, table_codes, report):
    """Checks that languages.xml and the tables name the same set of languages."""
    path = assets / "languages.xml"
    root = parse(path, "Languages", report)
    if root is None:
        return 0
    listed = []
    for i, element in enumerate(root.iter("Language"), 1):
        absent = [a for a in ("name", "code", "flag", "available") if not element.get(a)]
        if absent:
            report.add(path.name, f"Language entry #{i} lacks " + ", ".join(absent))
        code = element.get("code")
        if code:
            listed.append(code)
        if element.get("available") not in (None, "true", "false"):
            report.add(path.name, f'Language "{code}": available must be "true" or "false"')

    for code, n in Counter(c.lower() for c in listed).items():
        if n > 1:
            report.add(path.name, f'language "{code.upper()}" is listed {n} times')
    for code in listed:
        if code.lower() not in table_codes:
            report.add(path.name, f'lists "{code}" but there is no strings-{code.lower()}.xml')
    listed_lower = {c.lower() for c in listed}
    for code in sorted(table_codes):
        if code.lower() not in listed_lower:
            report.add(path.name, f"does not list strings-{code}.xml (code {code.upper()})")
    return len(listed)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", type=Path, default=Path(__file__).resolve().parent.parent / "assets",
                        help="folder holding strings-*.xml and languages.xml (default: ../assets)")
    args = parser.parse_args(argv)

    report = Report()
    table_codes = {p.name[len("strings-"):-len(".xml")] for p in args.assets.glob("strings-*.xml")}
    counts = check_tables(args.assets, report)
    languages = check_languages(args.assets, table_codes, report)

    if report.problems:
        for problem in report.problems:
            print(problem, file=sys.stderr)
        print(f"{len(report.problems)} problem(s) found in {args.assets}", file=sys.stderr)
        return 1
    print(f"OK: {len(counts)} string tables with {counts.get(REFERENCE, 0)} tags each, "
          f"placeholders match English, languages.xml lists all {languages} languages")
    return 0


if __name__ == "__main__":
    sys.exit(main())
