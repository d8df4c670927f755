#!/usr/bin/env python3
"""One table of hostile cells through every writer of the window (driven by
tarnel-automation) and of tarnel-cli, each file read back by a second reader: Python's
csv module and html.parser, openpyxl, and libxml2 (xmllint, without recovery) for every
XML part of a workbook. Usage: hostile_exports.py --cli PATH --driver PATH"""

import csv
import datetime
import html
import html.parser
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from canned_server import CannedServer  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
from test_cli import run_with_programs  # noqa: E402

CLI = None
DRIVER = None
RUN_TIMEOUT_S = 240
LONG = "x" * 40001
CUT = "x" * 32766 + "\u2026"
FORMULA_STARTS = ("=", "+", "-", "@", "\t", "\r")

# What a feed and a suggestion service can send: XML holds no controls (other than TAB,
# LF and CR), no U+FFFE or U+FFFF and no lone surrogates; those reach the suggestion list
# by typing (below).
FEED_TEXTS = [
    "=1+1", '=HYPERLINK("http://x";"k")', "+1", "-1", "@SUM(A1)", "\tTAB vorn", "\rCR vorn",
    "שלום עולם", "مرحبا بالعالم", "😀 Smiley 𝄞", "Straße ẞ", "&<>", '"Zitat", Komma; Semikolon',
    "Ersatz \ufffd", "a\u0308 zerlegt",
]
# Google's answer is cut into lines at "<", ">" and the quote that ends the data, which
# its suggestions therefore never hold.
SUGGESTIONS = ["=1+1", "=HYPERLINK('http://x';'k')", "+1", "-1", "@SUM(A1)", "\tTAB vorn", "שלום עולם",
               "مرحبا بالعالم", "😀 Smiley 𝄞", "Straße ẞ", "a & b; c, d", "10 Dinge"]
TYPED = ["steuer \x01\x07\x1b", "a\ufffeb\uffffc", "hoch \ud800 allein", "tief \udc00 allein",
         "paar \U0001F600 ganz", LONG]


def xml_text(text):
    """Element text for a feed: CR and TAB as references, which XML keeps as they are."""
    return html.escape(text, quote=False).replace("\r", "&#13;").replace("\t", "&#9;")


def write_servers(root):
    """The feed of keyword "feind" and Google's answers for "feind" and "freund"."""
    feed = os.path.join(root, "feed")
    google = os.path.join(root, "google")
    os.makedirs(feed)
    os.makedirs(google)
    items = "".join(
        f"<item><title>{xml_text(t)}</title><link>https://www.gutefrage.net/frage/{n}</link>"
        f"<description>{xml_text(d)}</description></item>"
        for n, (t, d) in enumerate([(t, FEED_TEXTS[-1 - i]) for i, t in enumerate(FEED_TEXTS)]
                                   + [("lang", LONG)], 1))
    with open(os.path.join(feed, "feind.xml"), "w", encoding="utf-8") as f:
        f.write(f'<?xml version="1.0" encoding="UTF-8"?><rss version="2.0"><channel><title>Neu</title>{items}'
                "</channel></rss>")
    with open(os.path.join(feed, "answers.txt"), "w", encoding="utf-8") as f:
        f.write("/feed/neue/feind feind.xml\n")

    def answer(suggestions):
        """A whole answer in UTF-8, as Google sends it."""
        body = ('<?xml version="1.0"?><toplevel>' + "".join(
            f'<CompleteSuggestion><suggestion data="{s}"/></CompleteSuggestion>' for s in suggestions)
            + "</toplevel>").encode("utf-8")
        return (b"HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=UTF-8\r\n"
                + f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n".encode() + body)

    with open(os.path.join(google, "feind.http"), "wb") as f:
        f.write(answer(SUGGESTIONS))
    with open(os.path.join(google, "freund.http"), "wb") as f:
        f.write(answer(["10 Dinge", "freund"]))
    with open(os.path.join(google, "answers.txt"), "w", encoding="utf-8") as f:
        f.write("/complete/search?output=toolbar&q=feind feind.http\n"
                "/complete/search?output=toolbar&q=freund freund.http\n")
    return feed, google


def escape_driver(text):
    """TEXT for the driver: every UTF-16 unit outside printable ASCII as \\uXXXX, so
    that a lone surrogate reaches the list as it is."""
    data = text.encode("utf-16-le", "surrogatepass")
    out = []
    for i in range(0, len(data), 2):
        unit = int.from_bytes(data[i:i + 2], "little")
        if unit == 0x5C:
            out.append("\\\\")
        elif 32 < unit < 127:
            out.append(chr(unit))
        else:
            out.append(f"\\u{unit:04x}")
    return "".join(out)


def decode_driver(text):
    """A value printed by tarnel-automation, with its escapes undone (UTF-16 units, so a
    lone surrogate stays one)."""
    units = []
    i = 0
    simple = {"r": "\r", "n": "\n", "t": "\t", "s": " ", "\\": "\\"}
    while i < len(text):
        if text[i] == "\\":
            if text[i + 1] == "u":
                units.append(int(text[i + 2:i + 6], 16))
                i += 6
            else:
                units.append(ord(simple[text[i + 1]]))
                i += 2
        else:
            units.append(ord(text[i]))
            i += 1
    return b"".join(u.to_bytes(2, "little") for u in units).decode("utf-16-le", "surrogatepass")


def mended(text):
    """The text with every lone surrogate as U+FFFD, as every writer leaves it."""
    return text.encode("utf-16-le", "surrogatepass").decode("utf-16-le", "replace")


def guarded(text):
    return "'" + text if text.startswith(FORMULA_STARTS) else text


def unescape_xlsx(text):
    """A workbook's "_xHHHH_" escapes undone, as the format defines them."""
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text).encode(
        "utf-16-le", "surrogatepass").decode("utf-16-le", "surrogatepass")


def openpyxl_python():
    for python in (sys.executable, "/usr/bin/python3"):
        if subprocess.run([python, "-c", "import openpyxl"], capture_output=True).returncode == 0:
            return python
    raise unittest.SkipTest("python3-openpyxl fehlt")


def read_workbook(path):
    """openpyxl's view: per sheet its title and rows of (type, value, number format);
    a date as ISO text."""
    code = ("import json, sys, datetime, openpyxl\n"
            "out = []\n"
            "for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
            "    rows = []\n"
            "    for row in ws.iter_rows():\n"
            "        cells = []\n"
            "        for c in row:\n"
            "            v = c.value\n"
            "            if isinstance(v, datetime.datetime):\n"
            "                cells.append(['date', v.date().isoformat(), c.number_format])\n"
            "            elif v is None:\n"
            "                cells.append(['empty', None, c.number_format])\n"
            "            elif isinstance(v, (int, float)):\n"
            "                cells.append(['number', v, c.number_format])\n"
            "            else:\n"
            "                cells.append(['text', v, c.number_format])\n"
            "        rows.append(cells)\n"
            "    out.append({'title': ws.title, 'rows': rows})\n"
            "print(json.dumps(out))\n")
    done = subprocess.run([openpyxl_python(), "-c", code, path], capture_output=True)
    if done.returncode != 0:
        raise AssertionError(f"openpyxl cannot read {path}:\n{done.stderr.decode()}")
    return json.loads(done.stdout)


def workbook_texts(test, path):
    """Every XML part must be well-formed to libxml2 without recovery; returns the
    sheets' cells as the XML holds them, escapes undone: {sheet file: {ref: text}}."""
    cells = {}
    with zipfile.ZipFile(path) as archive:
        parts = {name: archive.read(name) for name in archive.namelist()}
    for name, data in parts.items():
        if name.endswith(".xml") or name.endswith(".rels"):
            done = subprocess.run(["xmllint", "--noout", "--nonet", "-"], input=data, capture_output=True)
            test.assertEqual(done.returncode, 0, f"{path}: {name}: {done.stderr.decode()}")
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    shared = []
    if "xl/sharedStrings.xml" in parts:
        for item in ElementTree.fromstring(parts["xl/sharedStrings.xml"]).findall("m:si", ns):
            shared.append(unescape_xlsx("".join(t.text or "" for t in item.iter(f"{{{ns['m']}}}t"))))
    for name, data in parts.items():
        if not re.fullmatch(r"xl/worksheets/sheet\d+\.xml", name):
            continue
        sheet = {}
        for cell in ElementTree.fromstring(data).iter(f"{{{ns['m']}}}c"):
            value = cell.find("m:v", ns)
            if cell.get("t") == "s":
                sheet[cell.get("r")] = shared[int(value.text)]
            elif value is not None:
                sheet[cell.get("r")] = value.text
        cells[name] = sheet
    return cells


def reference(row, column):
    letters = ""
    column += 1
    while column:
        column, rest = divmod(column - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return f"{letters}{row + 1}"


class TdTexts(html.parser.HTMLParser):
    """The texts of the td cells and every tag the file opens."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.cells = []
        self.tags = []
        self.inside = False

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        if tag == "td":
            self.inside = True
            self.cells.append("")

    def handle_endtag(self, tag):
        if tag == "td":
            self.inside = False

    def handle_data(self, data):
        if self.inside:
            self.cells[-1] += data


class Window:
    """One run of the driver through every export, with what it printed."""

    def __init__(self, app_dir, feed, google):
        self.app_dir = app_dir
        self.commands = []
        self.readers = []
        self.feed = feed
        self.google = google

    def send(self, command, reader=None):
        self.commands.append(command)
        if reader:
            self.readers.append(reader)

    def run(self):
        argv = [DRIVER, "--app-dir", self.app_dir, "--google-host", f"127.0.0.1:{self.google.port}",
                "--feed-host", f"127.0.0.1:{self.feed.port}", "--feed-scheme", "http"]
        stdin = "".join(c + "\n" for c in self.commands).encode("utf-8")
        done = subprocess.run(argv, input=stdin, capture_output=True, timeout=RUN_TIMEOUT_S,
                              env=dict(os.environ, LC_ALL="C.UTF-8"))
        if done.returncode != 0 or done.stderr:
            raise AssertionError(f"driver: exit {done.returncode}\n{done.stderr.decode()}")
        lines = done.stdout.decode("utf-8").split("\n")
        results = []
        at = 0
        for reader in self.readers:
            if lines[at].startswith("error: "):
                raise AssertionError(f"driver refused a command: {lines[at]}")
            value, at = reader(lines, at)
            results.append(value)
        return results


def read_status(lines, at):
    assert lines[at].startswith("status "), lines[at]
    return decode_driver(lines[at][len("status "):]), at + 1


def read_list(lines, at):
    count = int(lines[at].split()[1])
    return [decode_driver(line[len("line "):]) for line in lines[at + 1:at + 1 + count]], at + 1 + count


def read_errors(lines, at):
    count = int(lines[at].split()[1])
    boxes = []
    for line in lines[at + 1:at + 1 + count]:
        kind, rest = line.split(" ", 1)
        boxes.append((kind, decode_driver(rest.split("\t", 1)[1])))
    return boxes, at + 1 + count


def read_grid(lines, at):
    rows = int(lines[at].split()[1])
    return ([[decode_driver(c) for c in line[len("row "):].split("\t")] for line in lines[at + 2:at + 2 + rows]],
            at + 2 + rows)


def read_table(lines, at):
    shown = int(lines[at].split()[2])
    header = [decode_driver(c) for c in lines[at + 1][len("header "):].split("\t")]
    rows = [[decode_driver(c) for c in line[len("row "):].split("\t")] for line in lines[at + 2:at + 2 + shown]]
    return [header] + rows, at + 2 + shown


def read_questions(lines, at):
    count = int(lines[at].split()[1])
    return [decode_driver(lines[at + 1 + 3 * i][len("question "):]) for i in range(count)], at + 1 + 3 * count


ENCODINGS = [("ANSI", "ansi"), ("ASCII", "ascii"), ("Unicode", "utf16le"), ("Big\\sEndian\\sUnicode", "utf16be"),
             ("UTF-8", "utf8"), ("UTF-7", "utf7")]


class HostileExports(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="tarnel-hostile-")
        feed_folder, google_folder = write_servers(cls.root)
        cls.feed = CannedServer(feed_folder)
        cls.google = CannedServer(google_folder)
        # A first run in a folder of its own learns what the harvest makes of the
        # answers; the run checked below starts afresh, with its first run in the history.
        probe_dir = os.path.join(cls.root, "probe")
        os.makedirs(probe_dir)
        probe = Window(probe_dir, cls.feed, cls.google)
        probe.send("set Memo1 feind\\r\\nfreund")
        probe.send("click Button1")
        probe.send("print lines Memo4", read_list)
        harvested, = probe.run()
        # The harvest's lines, then what a user typed or pasted: every writer gets both.
        cls.list_lines = harvested + TYPED

        cls.app_dir = os.path.join(cls.root, "programm")
        os.makedirs(cls.app_dir)
        w = Window(cls.app_dir, cls.feed, cls.google)
        w.send("clock 2026-12-12T12:00:00Z")
        w.send("set Projekte feind")
        w.send("set Memo1 feind\\r\\nfreund")
        w.send("click Button1")
        w.send("set Memo4 " + escape_driver("\r\n".join(cls.list_lines)))
        w.send("print lines Memo4", read_list)
        w.send("print table", read_table)
        w.send(f"dialog save {cls.app_dir}/projekte/tabelle.csv")
        w.send("click TabelleCSV1")
        w.send("print status", read_status)
        w.send(f"dialog save {cls.app_dir}/projekte/tabelle.xlsx")
        w.send("click TabelleXLSX1")
        w.send("print status", read_status)
        w.send("print errors", read_errors)
        w.send("click XLSX1")
        w.send("print status", read_status)
        w.send("print errors", read_errors)
        for encoding, name in ENCODINGS:
            w.send(f"dialog save {cls.app_dir}/liste_{name}.txt {encoding}")
            if name in ("ansi", "ascii"):
                w.send("answer yes")
            w.send("click Speichernunter1")
        w.send("print questions", read_questions)
        w.send("check gutefrage")
        w.send("set Memo1 feind")
        w.send("click Button5")
        w.send("print grid", read_grid)
        w.send("click CSV1")
        w.send("print status", read_status)
        w.send("click XLS1")
        w.send("print status", read_status)
        w.send("print lines Memo2", read_list)
        w.send("click GridXLSX1")
        w.send("print status", read_status)
        w.send("print errors", read_errors)
        (cls.memo4, cls.table, cls.table_csv_status, cls.table_xlsx_status, cls.table_errors, cls.xlsx1_status,
         cls.xlsx1_errors, cls.questions, cls.grid, cls.csv_status, cls.html_status, cls.memo2, cls.grid_xlsx_status,
         cls.grid_errors) = w.run()

    @classmethod
    def tearDownClass(cls):
        cls.feed.stop()
        cls.google.stop()
        shutil.rmtree(cls.root, ignore_errors=True)

    def file(self, relative):
        with open(os.path.join(self.app_dir, relative), "rb") as f:
            return f.read()

    def long_cell(self):
        for r, row in enumerate(self.grid):
            for c, cell in enumerate(row):
                if cell == LONG:
                    return r, c
        self.fail("the long description is not in the grid")

    def test_the_harvests_brought_every_hostile_text(self):
        # A text box's line reads as its first 4096 characters; the box keeps it whole.
        self.assertEqual(self.memo4, [line[:4096] for line in self.list_lines])
        self.assertEqual(self.list_lines[:len(SUGGESTIONS)], SUGGESTIONS)
        self.assertEqual(len(self.grid), 1 + len(FEED_TEXTS) + 1)
        self.assertEqual([row[1] for row in self.grid[1:-1]], FEED_TEXTS)

    def test_grid_csv_is_utf8_and_every_cell_reads_back_guarded(self):
        data = self.file("projekte/feind.csv")
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"))
        rows = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
        self.assertEqual(rows, [[guarded(c) for c in row] for row in self.grid])
        self.assertEqual(self.csv_status, f"Exportiert: projekte/feind.csv ({len(self.grid)} Zeilen)")

    def test_grid_html_is_utf8_declared_and_every_cell_reads_back_guarded(self):
        data = self.file("projekte/feind.html")
        self.assertTrue(data.startswith(b"\xef\xbb\xbf<meta charset=\"utf-8\">\r\n  <table>\r\n"))
        parser = TdTexts()
        parser.feed(data.decode("utf-8-sig"))
        parser.close()
        self.assertEqual(set(parser.tags), {"meta", "table", "tr", "td"})
        self.assertEqual(parser.cells, [guarded(c) if c else " " for row in self.grid for c in row])
        # The count is the work list's lines: only CR LF ends one in a text box.
        lines = data.count(b"\r\n")
        self.assertEqual(self.html_status, f"Exportiert: projekte/feind.html ({lines} Zeilen)")
        self.assertEqual(self.memo2, [])

    def test_grid_workbook_holds_every_cell_and_cuts_the_long_one(self):
        path = os.path.join(self.app_dir, "projekte/feind.xlsx")
        r, c = self.long_cell()
        texts = workbook_texts(self, path)["xl/worksheets/sheet1.xml"]
        book = read_workbook(path)
        self.assertEqual(book[0]["title"], "feind")
        for i, row in enumerate(self.grid):
            for j, cell in enumerate(row):
                expected = CUT if (i, j) == (r, c) else cell
                self.assertEqual(texts.get(reference(i, j), ""), expected, reference(i, j))
                kind, value, _ = book[0]["rows"][i][j]
                self.assertEqual(kind, "text" if cell else "empty", reference(i, j))
                self.assertEqual(unescape_xlsx(value or ""), expected, reference(i, j))
        self.assertEqual(self.grid_xlsx_status, f"Exportiert: projekte/feind.xlsx ({len(self.grid)} Zeilen)")
        self.assertEqual(self.grid_errors, [("notice", f"Zelle {reference(r, c)} im Blatt „feind“ war länger, als "
                                                       "eine Excel-Zelle fasst (32.767 Zeichen), und wurde gekürzt; "
                                                       "sie endet mit „…“.")])

    def test_suggestion_workbook_holds_every_line_as_text(self):
        names = [n for n in os.listdir(os.path.join(self.app_dir, "projekte")) if n.startswith("vorschlaege_")
                 and n.endswith(".xlsx")]
        self.assertEqual(len(names), 1, names)
        path = os.path.join(self.app_dir, "projekte", names[0])
        texts = workbook_texts(self, path)["xl/worksheets/sheet1.xml"]
        expected = ["Suchvorschlag"] + [CUT if line == LONG else mended(line) for line in self.list_lines]
        self.assertEqual([texts.get(f"A{i + 1}") for i in range(len(expected))], expected)
        book = read_workbook(path)
        self.assertEqual([unescape_xlsx(v) for _, v, _ in (row[0] for row in book[0]["rows"])], expected)
        self.assertEqual(self.xlsx1_status, f"Exportiert: projekte/{names[0]} ({len(self.list_lines)} Zeilen)")
        row = expected.index(CUT) + 1
        self.assertEqual(self.xlsx1_errors, [("notice", f"Zelle A{row} im Blatt „Vorschläge“ war länger, als eine "
                                                        "Excel-Zelle fasst (32.767 Zeichen), und wurde gekürzt; sie "
                                                        "endet mit „…“.")])

    def test_table_csv_and_workbook_with_numbers_and_days(self):
        table = self.table
        self.assertEqual(table[0], ["Suchvorschlag", "Keyword", "Gruppe", "Treffer", "Beste Position", "Quelle",
                                    "Erstmals gesehen", "Neu"])
        data = self.file("projekte/tabelle.csv")
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"))
        rows = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
        self.assertEqual(rows, [[guarded(mended(c)) for c in row] for row in table])

        path = os.path.join(self.app_dir, "projekte/tabelle.xlsx")
        texts = workbook_texts(self, path)["xl/worksheets/sheet1.xml"]
        book = read_workbook(path)
        self.assertEqual(book[0]["title"], "Tabelle")
        numbers = 0
        for i, row in enumerate(table):
            for j, cell in enumerate(row):
                kind, value, number_format = book[0]["rows"][i][j]
                where = reference(i, j)
                if not cell:
                    self.assertEqual(kind, "empty", where)
                elif i > 0 and j in (3, 4):
                    self.assertEqual((kind, value), ("number", int(cell)), where)
                    numbers += 1
                elif i > 0 and j == 6:
                    day = datetime.datetime.strptime(cell, "%d.%m.%Y").date().isoformat()
                    self.assertEqual((kind, value, number_format), ("date", day, "dd.mm.yyyy"), where)
                else:
                    self.assertEqual(kind, "text", where)
                    self.assertEqual(texts[where], mended(cell), where)
        self.assertGreater(numbers, 0)
        # Both answers held it: 2 answers, best in the second, where it came first.
        self.assertIn(["10 Dinge", "feind", "2", "1", "Google", "12.12.2026", "ja"],
                      [row[:2] + row[3:] for row in table])
        self.assertEqual(self.table_csv_status, f"Exportiert: projekte/tabelle.csv ({len(table)} Zeilen)")
        self.assertEqual(self.table_xlsx_status, f"Exportiert: projekte/tabelle.xlsx ({len(table) - 1} Zeilen)")
        # The table takes the list's lines as read, 4096 characters at most: nothing to cut.
        self.assertIn(LONG[:4096], [r[0] for r in table])
        self.assertEqual(self.table_errors, [])

    def test_save_as_in_every_encoding_is_well_formed(self):
        text = "\r\n".join(self.list_lines)
        mended_text = mended(text)
        self.assertEqual(self.questions, ["Die Liste enthält Zeichen, die in ANSI nicht gespeichert werden können. "
                                          "Mit Ersatzzeichen speichern?",
                                          "Die Liste enthält Zeichen, die in ASCII nicht gespeichert werden können. "
                                          "Mit Ersatzzeichen speichern?"])
        # The Unicode encodings hold U+FFFD where a lone surrogate was: strict decoders take them.
        self.assertEqual(self.file("liste_utf16le.txt").decode("utf-16"), mended_text)
        self.assertEqual(self.file("liste_utf16be.txt").decode("utf-16"), mended_text)
        self.assertEqual(self.file("liste_utf8.txt").decode("utf-8-sig"), mended_text)
        self.assertEqual(self.file("liste_utf7.txt").decode("utf-7"), "\ufeff" + mended_text)
        # The code pages write their substitute for U+FFFD, as for anything they lack.
        ansi = self.file("liste_ansi.txt").split(b"\r\n")
        ascii_lines = self.file("liste_ascii.txt").split(b"\r\n")
        for line, in_ansi, in_ascii in zip(self.list_lines, ansi, ascii_lines):
            if line.startswith(("hoch", "tief")):
                self.assertEqual(in_ansi, line.replace(line.split()[1], "?").encode("ascii"))
                self.assertEqual(in_ascii, in_ansi)
            elif all(ord(c) < 128 for c in line):
                self.assertEqual((in_ansi, in_ascii), (line.encode("ascii"), line.encode("ascii")))
        self.assertEqual(len(ansi), len(self.list_lines))


class CliExports(unittest.TestCase):
    """tarnel-cli's formats with the same texts: text, csv and json whole, the workbook
    with its long cell cut, written and said, exit status 1."""

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="tarnel-hostile-cli-")
        feed_folder, google_folder = write_servers(cls.root)
        cls.feed = CannedServer(feed_folder)
        cls.google = CannedServer(google_folder)

    @classmethod
    def tearDownClass(cls):
        cls.feed.stop()
        cls.google.stop()
        shutil.rmtree(cls.root, ignore_errors=True)

    def cli(self, args, stdin, expect=0):
        argv = [CLI] + args[:1] + ["--app-dir", self.root] + args[1:]
        done = subprocess.run(argv, input=stdin, capture_output=True, timeout=RUN_TIMEOUT_S,
                              env=dict(os.environ, LC_ALL="C.UTF-8"))
        self.assertEqual(done.returncode, expect, f"{argv}\n{done.stderr.decode()}")
        return done

    def questions(self, *args, expect=0):
        return self.cli(["questions", "--feed-host", f"127.0.0.1:{self.feed.port}", "--feed-scheme", "http",
                         *args], b"feind\n", expect)

    def test_questions_in_every_format(self):
        pairs = [(t, FEED_TEXTS[-1 - i]) for i, t in enumerate(FEED_TEXTS)] + [("lang", LONG)]
        rows = [["keyword", "title", "text", "link"]] + [
            ["feind", t, d, f"https://www.gutefrage.net/frage/{n}"] for n, (t, d) in enumerate(pairs, 1)]
        done = self.questions("--format", "csv")
        self.assertEqual(list(csv.reader(io.StringIO(done.stdout.decode("utf-8"), newline=""))),
                         [[guarded(c) for c in row] for row in rows])
        found = json.loads(self.questions("--format", "json").stdout)
        self.assertEqual([[q["title"], q["text"]] for q in found[0]["questions"]], [r[1:3] for r in rows[1:]])

        out = os.path.join(self.root, "fragen.xlsx")
        done = self.questions("--format", "xlsx", "-o", out, expect=1)
        row = len(rows)
        self.assertEqual(done.stderr.decode("utf-8"),
                         f"tarnel-cli: Zelle C{row} im Blatt „Fragen“ war länger, als eine Excel-Zelle fasst "
                         "(32.767 Zeichen), und wurde gekürzt; sie endet mit „…“.\n")
        texts = workbook_texts(self, out)["xl/worksheets/sheet1.xml"]
        for i, r in enumerate(rows):
            for j, cell in enumerate(r):
                self.assertEqual(texts[reference(i, j)], CUT if cell == LONG else cell, reference(i, j))
        self.assertEqual([[unescape_xlsx(v) for _, v, _ in r] for r in read_workbook(out)[0]["rows"]],
                         [[CUT if c == LONG else c for c in r] for r in rows])

    def test_suggestions_workbook_has_number_cells(self):
        out = os.path.join(self.root, "vorschlaege.xlsx")
        self.cli(["suggest", "--google-host", f"127.0.0.1:{self.google.port}", "--format", "xlsx", "-o", out],
                 b"feind\nfreund\n")
        book = read_workbook(out)[0]
        self.assertEqual([v for _, v, _ in book["rows"][0]], ["keyword", "suggestion", "hits", "best_position",
                                                              "source"])
        rows = book["rows"][1:]
        self.assertEqual(len(rows), len(SUGGESTIONS) + 1)
        for row in rows:
            self.assertEqual([kind for kind, _, _ in row], ["text", "text", "number", "number", "text"], row)
        self.assertIn(["feind", "10 Dinge", 2, 1, "google"], [[v for _, v, _ in row] for row in rows])
        texts = workbook_texts(self, out)["xl/worksheets/sheet1.xml"]
        self.assertEqual([texts[f"B{i + 2}"] for i in range(len(SUGGESTIONS))], SUGGESTIONS)


if __name__ == "__main__":
    sys.exit(run_with_programs(sys.modules[__name__]))
