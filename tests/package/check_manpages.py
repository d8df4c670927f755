#!/usr/bin/env python3
"""Keeps the manual pages in step with what they describe.

docs/man/tarnel-cli.1 against `tarnel-cli --help`: every option, command, format and
exit status that the one names must have its entry in the other (an option added to
--help without a page entry fails here, as does an entry for an option that is gone).
docs/man/tarnel.1 against the README's "Where the data lives": the same files of the
data folder.

Usage: check_manpages.py TARNEL_CLI SOURCE_DIR
"""
import re
import subprocess
import sys
from pathlib import Path

OPTION = re.compile(r"(?<![\w-])--?[a-z][a-z0-9-]*")
failures = []


def fail(message):
    failures.append(message)


def page_text(path):
    """The page's lines without comments, with the escapes that hide a name undone."""
    lines = []
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith('.\\"'):
            continue
        line = re.sub(r"\\f(\[[^]]*\]|.)", "", line)
        line = line.replace("\\-", "-").replace("\\:", "").replace("\\&", "").replace("\\e", "\\")
        lines.append(line)
    return lines


def sections(lines):
    """Section name -> the tags of its .TP entries (the line after each .TP)."""
    result = {}
    current = None
    for i, line in enumerate(lines):
        if line.startswith(".SH "):
            current = line[4:].strip().strip('"')
            result[current] = []
        elif line.startswith(".TP") and current is not None and i + 1 < len(lines):
            tag = lines[i + 1]
            # A tag written as a macro line: drop the macro, keep its words.
            tag = re.sub(r"^\.[A-Z]+\s+", "", tag).replace('"', "")
            result[current].append(tag)
    return result


def compare(what, from_help, in_page, page, section):
    for name in sorted(from_help - in_page):
        fail(f"tarnel-cli --help names the {what} {name}, but section {section} of {page} has no entry for it")
    for name in sorted(in_page - from_help):
        fail(f"section {section} of {page} has an entry for the {what} {name}, which tarnel-cli --help does not name")


def check_cli_page(cli, page):
    done = subprocess.run([cli, "--help"], capture_output=True, text=True, timeout=60)
    if done.returncode != 0 or not done.stdout:
        fail(f"{cli} --help ended with status {done.returncode}: {done.stderr}")
        return
    help_text = done.stdout
    usage, _, rest = help_text.partition("\n\n")
    entries = sections(page_text(page))
    for name in ("BEFEHLE", "OPTIONEN", "FORMATE", "RÜCKGABEWERT"):
        if name not in entries:
            fail(f"{page} has no section {name}")
            return

    help_options = set(OPTION.findall(help_text))
    page_options = {o for tag in entries["OPTIONEN"] for o in OPTION.findall(tag)}
    compare("option", help_options, page_options, page, "OPTIONEN")

    help_commands = set(re.findall(r"tarnel-cli ([a-z]+)", usage))
    page_commands = {tag.split()[0] for tag in entries["BEFEHLE"] if tag.split()}
    compare("command", help_commands, page_commands, page, "BEFEHLE")

    help_formats = set()
    for values in re.findall(r"--format ([a-z|]+)", usage):
        help_formats.update(values.split("|"))
    page_formats = {tag.split()[0] for tag in entries["FORMATE"] if tag.split()}
    compare("format", help_formats, page_formats, page, "FORMATE")

    status_text = rest[rest.find("Rückgabewert:"):]
    help_statuses = set(re.findall(r"(?:Rückgabewert:|,)\s+(\d+)\s", status_text))
    if not help_statuses:
        fail("tarnel-cli --help names no exit status after 'Rückgabewert:'")
    page_statuses = {tag.split()[0] for tag in entries["RÜCKGABEWERT"] if tag.split()}
    compare("exit status", help_statuses, page_statuses, page, "RÜCKGABEWERT")


def check_program_page(readme, page):
    text = readme.read_text(encoding="utf-8")
    match = re.search(r"^## Where the data lives\n\n(.*?)\n\n", text, re.S | re.M)
    if not match:
        fail(f"{readme} has no section 'Where the data lives'")
        return
    readme_files = {name for name in re.findall(r"`([^`]+)`", match.group(1))
                    if re.fullmatch(r"[\w.-]+(\.\w+|/)", name)}
    if not readme_files:
        fail(f"the section 'Where the data lives' of {readme} names no file")
    entries = sections(page_text(page))
    if "DATEIEN" not in entries:
        fail(f"{page} has no section DATEIEN")
        return
    page_files = {name.strip(",") for tag in entries["DATEIEN"] for name in tag.split() if name.strip(",")}
    for name in sorted(readme_files - page_files):
        fail(f"the README's data folder holds {name}, but section DATEIEN of {page} has no entry for it")
    for name in sorted(page_files - readme_files):
        fail(f"section DATEIEN of {page} has an entry for {name}, which the README's data folder does not name")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    cli, source = sys.argv[1], Path(sys.argv[2])
    check_cli_page(cli, source / "docs/man/tarnel-cli.1")
    check_program_page(source / "README.md", source / "docs/man/tarnel.1")
    for message in failures:
        print(f"FAIL: {message}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
