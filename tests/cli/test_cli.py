#!/usr/bin/env python3
"""Runs the built tarnel-cli against fake servers on 127.0.0.1 and reads back what it
writes. Usage: test_cli.py --cli PATH --driver PATH [TESTCLASS ...]"""

import csv
import datetime
import http.server
import io
import json
import os
import pty
import re
import select
import shutil
import signal
import socket
import socketserver
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from canned_server import CannedServer  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from real_proxies import ProxyKiller, RealProxies  # noqa: E402

CLI = None
DRIVER = None
RUN_TIMEOUT_S = 120
FEED_SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "servers", "feed_questions")


def google_answer(suggestions):
    items = "".join(f'<CompleteSuggestion><suggestion data="{s}"/></CompleteSuggestion>' for s in suggestions)
    return f'<?xml version="1.0"?><toplevel>{items}</toplevel>'.encode("utf-8")


def google_target(keyword):
    return "/complete/search?output=toolbar&q=" + urllib.parse.quote_plus(keyword)


def bing_target(keyword):
    return "/osjson.aspx?query=" + urllib.parse.quote_plus(keyword)


def utf8_answer(body):
    """A whole 200 answer whose body is UTF-8, as the services send it."""
    return (b"HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=UTF-8\r\n"
            + f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n".encode() + body)


class ScriptedServer:
    """A canned server made on the fly: answers maps a request target to a body (bytes
    in UTF-8, a 200), to a whole raw answer ("raw", bytes) or to "!hang"; the rest get
    the wildcard's answer or a 404."""

    def __init__(self, answers, wildcard=None):
        self.folder = tempfile.mkdtemp(prefix="tarnel-cli-server-")
        lines = []
        for number, (target, answer) in enumerate(list(answers.items()) + ([("*", wildcard)] if wildcard else [])):
            if answer == "!hang":
                lines.append(f"{target} !hang")
                continue
            name = f"a{number}.http"
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(answer[1] if isinstance(answer, tuple) else utf8_answer(answer))
            lines.append(f"{target} {name}")
        with open(os.path.join(self.folder, "answers.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        self.server = CannedServer(self.folder)
        self.address = f"127.0.0.1:{self.server.port}"

    def targets(self):
        return [r.split(" ", 1)[1] for r in self.server.take_requests()]

    def stop(self):
        self.server.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


def xlsx_rows(path):
    """The rows of the workbook's first sheet, read by openpyxl: in this interpreter,
    else in Debian's own python3, which has python3-openpyxl."""
    code = ("import json, sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
            "print(json.dumps([['' if c is None else c for c in row] for row in ws.iter_rows(values_only=True)]))\n")
    for python in (sys.executable, "/usr/bin/python3"):
        if subprocess.run([python, "-c", "import openpyxl"], capture_output=True).returncode == 0:
            done = subprocess.run([python, "-c", code, path], capture_output=True, check=True)
            return json.loads(done.stdout)
    raise unittest.SkipTest("python3-openpyxl fehlt")


def suggestion_texts(found):
    """A suggest run's JSON with each suggestion reduced to its text."""
    return [{"keyword": k["keyword"], "suggestions": [s["suggestion"] for s in k["suggestions"]]} for k in found]


def decode_driver(text):
    """A value printed by tarnel-automation, with its escapes undone."""
    simple = {"r": "\r", "n": "\n", "t": "\t", "s": " ", "\\": "\\"}
    return re.sub(r"\\(u[0-9a-f]{4}|.)",
                  lambda m: chr(int(m.group(1)[1:], 16)) if len(m.group(1)) == 5 else simple[m.group(1)], text)


class CliTest(unittest.TestCase):
    def setUp(self):
        self.app_dir = tempfile.mkdtemp(prefix="tarnel-cli-")
        self.servers = []

    def tearDown(self):
        for server in self.servers:
            server.stop()
        shutil.rmtree(self.app_dir, ignore_errors=True)

    def server(self, answers, wildcard=None):
        server = ScriptedServer(answers, wildcard)
        self.servers.append(server)
        return server

    def path(self, name):
        return os.path.join(self.app_dir, name)

    def cli(self, args, stdin=b"", expect=0, cwd=None, stdout=subprocess.PIPE, runner=(), env=None):
        """Runs tarnel-cli in cwd with its standard output to stdout, started through
        the runner's command (such as another user's) when one is given, with the
        environment's variables replaced by those of env."""
        argv = list(runner) + [CLI] + args[:1] + ["--app-dir", self.app_dir] + args[1:]
        done = subprocess.run(argv, input=stdin, stdout=stdout, stderr=subprocess.PIPE, cwd=cwd,
                              timeout=RUN_TIMEOUT_S, env=dict(os.environ, LC_ALL="C.UTF-8", **(env or {})))
        if expect is not None:
            self.assertEqual(done.returncode, expect, f"{argv}\n--- stderr ---\n{done.stderr.decode()}")
        return done

    def suggest(self, server, args, stdin=b"", expect=0, source="google", **run):
        option = ["--" + source + "-host", server.address]
        # The tests' servers speak plain HTTP.
        if source == "amazon":
            option += ["--amazon-scheme", "http"]
        return self.cli(["suggest"] + option + ["--source", source] + args, stdin, expect, **run)

    def someone_else(self):
        """The command that runs tarnel-cli as an ordinary user when the tests run as
        root, whom no permission stops; skips when that user cannot run it."""
        if os.geteuid() != 0:
            return ()
        runner = ("setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--")
        os.chmod(self.app_dir, 0o755)
        try:
            if subprocess.run(list(runner) + [CLI, "--version"], capture_output=True).returncode == 0:
                return runner
        except FileNotFoundError:
            pass
        raise unittest.SkipTest("tarnel-cli kann nicht als anderer Benutzer laufen")


# Three keywords: two share a suggestion, one finds nothing; the texts need quoting,
# would be formulas in a spreadsheet, or are no ASCII.
KEYWORDS = "kaffee\ntee\nnichts\n"
ANSWERS = {
    google_target("kaffee"): google_answer(["kaffee kaufen", "a,b &quot;c&quot;", "=SUMME(1)"]),
    google_target("tee"): google_answer(["tee grün", "kaffee kaufen", "-tee"]),
    google_target("nichts"): google_answer([]),
}
ROWS = [("kaffee", "kaffee kaufen"), ("kaffee", 'a,b &quot;c&quot;'), ("kaffee", "=SUMME(1)"),
        ("tee", "tee grün"), ("tee", "-tee")]


class Formats(CliTest):
    def test_text_is_the_final_list_one_a_line(self):
        done = self.suggest(self.server(ANSWERS), [], KEYWORDS.encode())
        self.assertEqual(done.stdout, "".join(s + "\n" for _, s in ROWS).encode("utf-8"))
        self.assertEqual(done.stderr, b"")

    def test_csv_has_a_header_crlf_and_guards_formulas_as_the_window_unless_raw(self):
        server = self.server(ANSWERS)
        guarded = [(k, "'" + s if s[0] in "=-" else s) for k, s in ROWS]
        for args, rows, formula in (([], guarded, b'kaffee,"\'=SUMME(1)",'),
                                    (["--csv-raw"], ROWS, b'kaffee,"=SUMME(1)",')):
            with self.subTest(args):
                done = self.suggest(server, ["--format", "csv"] + args, KEYWORDS.encode())
                self.assertTrue(done.stdout.startswith(b"keyword,suggestion,hits,best_position,source\r\n"))
                self.assertTrue(done.stdout.endswith(b"\r\n"))
                self.assertNotIn(b"\n", done.stdout.replace(b"\r\n", b""))
                self.assertIn(formula, done.stdout)
                records = list(csv.reader(io.StringIO(done.stdout.decode("utf-8"), newline="")))
                self.assertEqual([r[:2] for r in records], [["keyword", "suggestion"]] + [list(row) for row in rows])

    def test_json_lists_every_keyword_in_order_also_without_suggestions(self):
        done = self.suggest(self.server(ANSWERS), ["--format", "json"], KEYWORDS.encode())
        self.assertEqual(suggestion_texts(json.loads(done.stdout.decode("utf-8"))), [
            {"keyword": "kaffee", "suggestions": ["kaffee kaufen", 'a,b &quot;c&quot;', "=SUMME(1)"]},
            {"keyword": "tee", "suggestions": ["tee grün", "-tee"]},
            {"keyword": "nichts", "suggestions": []},
        ])

    def test_xlsx_holds_the_csv_columns_as_text(self):
        out = self.path("neu.xlsx")
        done = self.suggest(self.server(ANSWERS), ["--format", "xlsx", "-o", out], KEYWORDS.encode())
        self.assertEqual(done.stdout, b"")
        self.assertEqual([r[:2] for r in xlsx_rows(out)], [["keyword", "suggestion"]] + [list(row) for row in ROWS])

    def test_output_file_holds_the_bytes_of_standard_output(self):
        server = self.server(ANSWERS)
        for fmt in ("text", "csv", "json"):
            with self.subTest(fmt):
                shown = self.suggest(server, ["--format", fmt], KEYWORDS.encode()).stdout
                out = self.path("neu." + fmt)
                done = self.suggest(server, ["--format", fmt, "-o", out], KEYWORDS.encode())
                self.assertEqual(done.stdout, b"")
                with open(out, "rb") as f:
                    self.assertEqual(f.read(), shown)
        self.assertEqual(sorted(os.listdir(self.app_dir)), ["neu.csv", "neu.json", "neu.text"])

    def test_bing_with_its_escapes(self):
        server = self.server({bing_target("k\u00fcche"): '["küche",["k\\u00fcche","küche tisch"]]'.encode()})
        done = self.suggest(server, ["--format", "json"], "küche\n".encode(), source="bing")
        self.assertEqual(suggestion_texts(json.loads(done.stdout)),
                         [{"keyword": "küche", "suggestions": ["küche", "küche tisch"]}])

    def test_a_lone_surrogate_becomes_the_replacement_character_in_every_format(self):
        # A service that answers in UTF-16 can send a half of a surrogate pair alone: here
        # a high half, a low half before a high one, and a whole pair (the emoji).
        texts = ["tee H halb", "tee LH", "tee P ganz"]
        body = google_answer(texts).decode("utf-8").encode("utf-16-le")
        for letter, units in (("H", b"\x00\xd8"), ("L", b"\x00\xdc"), ("P", b"\x3d\xd8\x00\xde")):
            body = body.replace(letter.encode("utf-16-le"), units)
        answer = (b"HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=UTF-16LE\r\n"
                  + f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n".encode() + body)
        server = self.server({google_target("tee"): ("raw", answer)})
        found = ["tee \ufffd halb", "tee \ufffd\ufffd", "tee \U0001F600 ganz"]

        def run(fmt, *args):
            return self.suggest(server, ["--format", fmt, *args], b"tee\n").stdout

        self.assertEqual(run("text").decode("utf-8"), "".join(f + "\n" for f in found))
        self.assertEqual([r[:2] for r in csv.reader(io.StringIO(run("csv").decode("utf-8"), newline=""))],
                         [["keyword", "suggestion"]] + [["tee", f] for f in found])
        self.assertEqual(suggestion_texts(json.loads(run("json").decode("utf-8"))),
                         [{"keyword": "tee", "suggestions": found}])
        run("xlsx", "-o", self.path("neu.xlsx"))
        self.assertEqual([r[:2] for r in xlsx_rows(self.path("neu.xlsx"))],
                         [["keyword", "suggestion"]] + [["tee", f] for f in found])

    def test_hits_best_position_and_source_beside_each_suggestion(self):
        # "b" is in both answers, second for kaffee and first for tee.
        server = self.server({google_target("kaffee"): google_answer(["a", "b"]),
                              google_target("tee"): google_answer(["b", "c"])})
        rows = [["kaffee", "a", "1", "1", "google"], ["kaffee", "b", "2", "1", "google"],
                ["tee", "c", "1", "2", "google"]]
        self.assertEqual(list(csv.reader(io.StringIO(self.suggest(server, ["--format", "csv"], b"kaffee\ntee\n")
                                                     .stdout.decode("utf-8"), newline=""))),
                         [["keyword", "suggestion", "hits", "best_position", "source"]] + rows)
        found = json.loads(self.suggest(server, ["--format", "json"], b"kaffee\ntee\n").stdout)
        self.assertEqual(found[0]["suggestions"][1], {"suggestion": "b", "hits": 2, "best_position": 1,
                                                      "source": "google"})
        self.suggest(server, ["--format", "xlsx", "-o", self.path("neu.xlsx")], b"kaffee\ntee\n")
        # In the workbook the counts are number cells, so that a spreadsheet sorts 10 after 2.
        self.assertEqual(xlsx_rows(self.path("neu.xlsx"))[1:], [[k, s, int(h), int(p), src] for k, s, h, p, src in rows])
        # The text output stays the list alone.
        self.assertEqual(self.suggest(server, [], b"kaffee\ntee\n").stdout, b"a\nb\nc\n")


class Since(CliTest):
    BEFORE = {google_target("kaffee"): google_answer(["alt eins", "alt, zwei"]),
              google_target("tee"): google_answer(["=alt drei"])}
    AFTER = {google_target("kaffee"): google_answer(["alt eins", "neu eins", "alt, zwei"]),
             google_target("tee"): google_answer(["=alt drei", "neu, zwei"])}

    def test_only_what_the_earlier_output_lacks_whatever_its_format(self):
        before = self.server(self.BEFORE)
        after = self.server(self.AFTER)
        for fmt in ("text", "csv", "json", "xlsx"):
            with self.subTest(fmt):
                earlier = self.path("alt." + fmt)
                self.suggest(before, ["--format", fmt, "-o", earlier], b"kaffee\ntee\n")
                done = self.suggest(after, ["--since", earlier, "--format", "csv"], b"kaffee\ntee\n")
                self.assertEqual([r[:2] for r in csv.reader(io.StringIO(done.stdout.decode("utf-8"), newline=""))],
                                 [["keyword", "suggestion"], ["kaffee", "neu eins"], ["tee", "neu, zwei"]])

    def test_a_text_of_its_own_that_begins_like_a_guard_is_known_again(self):
        answers = {google_target("kaffee"): google_answer(["'=eigen", "=formel"])}
        for fmt in ("csv", "text", "json", "xlsx"):
            with self.subTest(fmt):
                earlier = self.path("alt." + fmt)
                self.suggest(self.server(answers), ["--format", fmt, "-o", earlier], b"kaffee\n")
                done = self.suggest(self.server(answers), ["--since", earlier], b"kaffee\n")
                self.assertEqual(done.stdout, b"")

    def test_an_empty_earlier_file_lets_everything_through(self):
        open(self.path("leer.txt"), "wb").close()
        done = self.suggest(self.server(self.AFTER), ["--since", self.path("leer.txt")], b"tee\n")
        self.assertEqual(done.stdout.decode("utf-8"), "=alt drei\nneu, zwei\n")

    def test_an_unreadable_earlier_file_stops_before_any_request(self):
        server = self.server(self.AFTER)
        with open(self.path("kaputt.csv"), "wb") as f:
            f.write(b'keyword,suggestion\r\nkaffee,"offen\r\n')
        for earlier, reason in ((self.path("fehlt.txt"), "kann nicht geöffnet werden"),
                                (self.path("kaputt.csv"), "nicht geschlossenes Anführungszeichen")):
            with self.subTest(earlier):
                done = self.suggest(server, ["--since", earlier], b"kaffee\n", expect=2)
                self.assertEqual(done.stdout, b"")
                self.assertIn(reason, done.stderr.decode("utf-8"))
                self.assertEqual(server.targets(), [])


class Input(CliTest):
    def test_standard_input_is_utf8_with_or_without_a_mark_and_the_operand_dash(self):
        server = self.server({}, wildcard=google_answer([]))
        for args, stdin in (([], b"k\xc3\xbcche\r\ntee\n"), (["-"], b"\xef\xbb\xbfk\xc3\xbcche\ntee")):
            with self.subTest(args):
                self.suggest(server, args, stdin)
                self.assertEqual(server.targets(), [google_target("küche"), google_target("tee")])

    def test_empty_lines_are_asked_as_the_window_asks_them(self):
        server = self.server({}, wildcard=google_answer([]))
        self.suggest(server, [], b"a\n\nb\n")
        self.assertEqual(server.targets(), [google_target("a"), google_target(""), google_target("b")])

    def test_list_files_in_their_encodings(self):
        server = self.server({}, wildcard=google_answer([]))
        files = {"utf16.txt": b"\xff\xfe" + "küche\r\ntee\r\n".encode("utf-16-le"),
                 "ansi.txt": "küche\r\ntee\r\n".encode("cp1252"),
                 "utf8.txt": b"\xef\xbb\xbf" + "küche\ntee".encode("utf-8")}
        for name, data in files.items():
            with self.subTest(name):
                with open(self.path(name), "wb") as f:
                    f.write(data)
                self.suggest(server, [self.path(name)])
                self.assertEqual(server.targets(), [google_target("küche"), google_target("tee")])

    def test_unreadable_input_is_refused(self):
        server = self.server({}, wildcard=google_answer([]))
        done = self.suggest(server, [], b"k\xfcche\n", expect=2)
        self.assertIn("Die Standardeingabe ist kein Text in UTF-8.", done.stderr.decode("utf-8"))
        done = self.suggest(server, [self.path("fehlt.txt")], expect=2)
        self.assertIn("fehlt.txt kann nicht geöffnet werden", done.stderr.decode("utf-8"))
        self.assertEqual(server.targets(), [])

    def test_a_keyword_file_that_says_utf8_and_is_not_stops_before_any_request(self):
        server = self.server({}, wildcard=google_answer(["x"]))
        with open(self.path("kaputt.keys"), "wb") as f:
            f.write(b"\xef\xbb\xbfkaffee\r\ntee\r\nk\xfcche\r\n")
        with open(self.path("alt.txt"), "wb") as f:
            f.write(b"alte Ergebnisse\n")
        done = self.suggest(server, [self.path("kaputt.keys"), "-o", self.path("alt.txt")], expect=2)
        self.assertEqual(done.stderr.decode("utf-8"),
                         f"tarnel-cli: Datei {self.path('kaputt.keys')} kann nicht gelesen werden. Zeile 3 ist kein gültiges "
                         "UTF-8, obwohl die Datei mit der UTF-8-Kennung beginnt.\n")
        self.assertEqual(server.targets(), [])
        with open(self.path("alt.txt"), "rb") as f:
            self.assertEqual(f.read(), b"alte Ergebnisse\n")

    def test_expansions_use_the_word_files_or_the_built_in_words(self):
        server = self.server({}, wildcard=google_answer([]))
        self.suggest(server, ["--expand", "praepositionen"], b"tee\n")
        self.assertEqual(server.targets()[:3], [google_target(p) for p in ("tee für", "tee mit", "tee ohne")])
        with open(self.path("fragen.txt"), "wb") as f:
            f.write("wie\r\nwer\r\nwie\r\n".encode("cp1252"))
        self.suggest(server, ["--expand", "fragen"], b"tee\nkaffee\n")
        self.assertEqual(server.targets(), [google_target(p) for p in ("wie tee", "wer tee", "wie kaffee", "wer kaffee")])
        self.suggest(server, ["--expand", "alphabet"], b"tee\n")
        targets = server.targets()
        self.assertEqual(len(targets), 39)
        self.assertEqual(targets[26:29], [google_target(p) for p in ("tee ä", "tee ö", "tee ü")])
        # Nothing is written into the program folder, not even the missing word files.
        self.assertEqual(os.listdir(self.app_dir), ["fragen.txt"])

    def test_a_missing_city_file_gives_the_shipped_list_and_says_so(self):
        server = self.server({}, wildcard=google_answer([]))
        done = self.suggest(server, ["--expand", "staedte"], b"tee\n")
        self.assertIn("mitgelieferte Liste der deutschen Großstädte", done.stderr.decode("utf-8"))
        targets = server.targets()
        self.assertGreaterEqual(len(targets), 75)
        self.assertEqual(targets[:3], [google_target(c + " tee") for c in ("Berlin", "Hamburg", "München")])
        # Used, not written: the program folder stays as it was.
        self.assertFalse(os.path.exists(self.path("staedte.txt")))
        # The user's own list wins, and nothing is said.
        with open(self.path("staedte.txt"), "wb") as f:
            f.write(b"Berlin\r\nK\xf6ln\r\n")
        done = self.suggest(server, ["--expand", "staedte"], b"tee\n")
        self.assertNotIn("mitgelieferte", done.stderr.decode("utf-8"))
        self.assertEqual(server.targets(), [google_target("Berlin tee"), google_target("Köln tee")])


class ExitStatus(CliTest):
    def test_some_failed_requests_give_one_and_the_window_summary(self):
        busy = b"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
        server = self.server({google_target("kaffee"): google_answer(["kaffee kaufen"]),
                              google_target("voll"): ("raw", busy)})
        for parallel in ("1", "2"):
            with self.subTest(parallel):
                done = self.suggest(server, ["--parallel", parallel], b"kaffee\nvoll\n", expect=1)
                self.assertEqual(done.stdout, b"kaffee kaufen\n")
                self.assertEqual(done.stderr.decode("utf-8"),
                                 "tarnel-cli: 1 von 2 Anfragen ist fehlgeschlagen (HTTP 503).\n")

    def test_no_network_stops_after_three_requests(self):
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()
        done = self.cli(["suggest", "--google-host", f"127.0.0.1:{port}"], b"a\nb\nc\nd\ne\nf\n", expect=1)
        self.assertEqual(done.stdout, b"")
        self.assertEqual(done.stderr.decode("utf-8"),
                         "tarnel-cli: Keine Verbindung zu 127.0.0.1. Bitte die Internetverbindung prüfen.\n")

    def test_a_run_the_program_stopped_for_want_of_a_network_is_recorded_as_cut_short(self):
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()
        # Three keywords are all asked before the harvest could stop; four are not.
        for keywords, cut in ((b"a\nb\nc\nd\n", True), (b"a\nb\nc\n", False)):
            with self.subTest(keywords=keywords):
                project = f"p{len(keywords)}"
                self.cli(["suggest", "--google-host", f"127.0.0.1:{port}", "--project", project], keywords, expect=1)
                runs = json.loads(self.cli(["history", "--project", project, "--format", "json"]).stdout)
                self.assertEqual([(r["keywords"], r["requests"], r["failed_requests"], r["cut_short"], r["cancelled"])
                                  for r in runs], [(keywords.count(b"\n"), 3, 3, cut, False)])
                state = self.cli(["history", "--project", project]).stdout.decode("utf-8").splitlines()[1]
                self.assertTrue(state.endswith("vorzeitig beendet" if cut else "vollständig"), state)

    def test_usage_errors_give_two_and_send_nothing(self):
        server = self.server({}, wildcard=google_answer(["x"]))
        for args, message in ((["--bogus"], "Unbekannte Option: --bogus"),
                              (["--format", "xlsx"], "--format xlsx braucht -o"),
                              (["--mkt", "de-DE"], "--mkt gilt nur mit --source bing."),
                              (["--parallel", "9"], "Gleichzeitige Anfragen: 9 liegt nicht zwischen 1 und 8."),
                              (["-o", self.path("fehlt/neu.txt")], "Den Ordner gibt es nicht.")):
            with self.subTest(args):
                done = self.suggest(server, args, b"kaffee\n", expect=2)
                self.assertEqual(done.stdout, b"")
                self.assertIn(message, done.stderr.decode("utf-8"))
        done = self.cli(["suggest", "--app-dir", self.path("nirgends")], b"kaffee\n", expect=2)
        self.assertIn("--app-dir: Den Ordner", done.stderr.decode("utf-8"))
        self.assertEqual(server.targets(), [])

    def test_an_unwritable_output_gives_two(self):
        os.mkdir(self.path("ordner"))
        done = self.suggest(self.server({}, wildcard=google_answer(["x"])), ["-o", self.path("ordner")],
                            b"kaffee\n", expect=2)
        self.assertIn("kann nicht erstellt werden", done.stderr.decode("utf-8"))

    def test_help_and_version(self):
        self.assertEqual(self.cli(["--version"]).stdout, b"tarnel-cli 0.2b\n")
        self.assertIn("Aufruf: tarnel-cli suggest", self.cli(["--help"]).stdout.decode("utf-8"))

    def test_the_settings_file_and_the_options_that_replace_it(self):
        with open(self.path("tarnel.ini"), "w", encoding="utf-8") as f:
            f.write("[Einstellungen]\nGoogleLanguage=de\nGoogleCountry=AT\nBingMarket=de-CH\n")
        server = self.server({}, wildcard=google_answer([]))
        self.suggest(server, [], b"tee\n")
        self.suggest(server, ["--hl", "en"], b"tee\n")
        self.suggest(server, ["--mkt", "fr-FR"], b"tee\n", source="bing")
        self.assertEqual(server.targets(), [google_target("tee") + "&hl=de&gl=AT", google_target("tee") + "&hl=en&gl=AT",
                                            bing_target("tee") + "&mkt=fr-FR"])
        # A broken entry keeps its default; the others keep their values.
        with open(self.path("tarnel.ini"), "w", encoding="utf-8") as f:
            f.write("[Einstellungen]\nGoogleLanguage=de\nParallelRequests=99\n")
        done = self.suggest(server, [], b"tee\n")
        self.assertIn("\ntarnel.ini, Zeile 3: ParallelRequests=99 ist keine gültige Zahl gleichzeitiger Anfragen "
                      "(1 bis 8); es gilt der Standardwert.\n", done.stderr.decode("utf-8"))
        self.assertEqual(server.targets(), [google_target("tee") + "&hl=de"])

    def test_a_broken_proxy_entry_sends_nothing_and_gives_two(self):
        server = self.server({}, wildcard=google_answer(["x"]))
        feed = CannedServer(FEED_SERVER)
        self.servers.append(feed)
        runs = (["suggest", "--google-host", server.address],
                ["questions", "--feed-host", f"127.0.0.1:{feed.port}", "--feed-scheme", "http"])
        allowed = "Erlaubt sind http://HOST:PORT, socks5://HOST:PORT und socks5h://HOST:PORT"
        for settings, reason in (
                ("Proxy=List", "(Zeile 3): Proxy=List ist weder none noch system noch list."),
                ("Proxy=list\nProxyList=http://10.0.0.5:3128\\nftp://x:1",
                 "(Zeile 4): ProxyList=http://10.0.0.5:3128\\nftp://x:1 nennt einen Proxy, der nicht gilt: "
                 f'"ftp://x:1" ist kein Proxy. {allowed}.'),
                ("Proxy=list", "(Zeile 3): Proxy=list wählt die Liste, aber ProxyList nennt keinen Proxy.")):
            with open(self.path("tarnel.ini"), "w", encoding="utf-8") as f:
                f.write("[Einstellungen]\nGoogleLanguage=de\n" + settings + "\n")
            for args in runs:
                with self.subTest(settings=settings, command=args[0]):
                    done = self.cli(args, b"kaffee\n", expect=2)
                    self.assertEqual(done.stdout, b"")
                    told = done.stderr.decode("utf-8")
                    self.assertTrue(told.endswith(f"\ntarnel-cli: Die Proxy-Einstellung in tarnel.ini ist fehlerhaft "
                                                  f"{reason} Es wurde keine Anfrage gesendet.\n"), told)
        # A file that cannot be read may hold a proxy choice.
        with open(self.path("tarnel.ini"), "w", encoding="utf-8") as f:
            f.write("[Einstellungen]\nProxy=list\nProxyList=http://10.0.0.5:3128\n")
        os.chmod(self.path("tarnel.ini"), 0o200)
        runner = self.someone_else()
        for args in runs:
            with self.subTest("unreadable", command=args[0]):
                done = self.cli(args, b"kaffee\n", expect=2, runner=runner)
                self.assertTrue(done.stderr.decode("utf-8").endswith(
                    "tarnel-cli: Die Proxy-Einstellung in tarnel.ini ist fehlerhaft: die Datei kann nicht gelesen "
                    "werden. Es wurde keine Anfrage gesendet.\n"), done.stderr.decode("utf-8"))
        self.assertEqual(server.targets(), [])
        self.assertEqual(feed.take_requests(), [])


FAILED = b"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"


class Output(CliTest):
    def test_an_earlier_file_stays_when_every_request_failed(self):
        server = self.server({}, wildcard=("raw", FAILED))
        feed = CannedServer(FEED_SERVER)
        self.servers.append(feed)
        questions = ["questions", "--feed-host", f"127.0.0.1:{feed.port}", "--feed-scheme", "http"]
        runs = [(["suggest", "--google-host", server.address, "--format", fmt], "bisher." + fmt, b"kaffee\ntee\n",
                 "(HTTP 503)") for fmt in ("text", "csv", "json", "xlsx")]
        runs.append((questions + ["--format", "csv"], "fragen.csv", b"fehlt\n", "(HTTP 404)"))
        for args, name, keywords, reason in runs:
            with self.subTest(name):
                with open(self.path(name), "wb") as f:
                    f.write(b"von gestern\n")
                # The name as typed, relative to the folder the run starts in.
                done = self.cli(args + ["-o", name], keywords, expect=1, cwd=self.app_dir)
                lines = done.stderr.decode("utf-8").splitlines()
                self.assertEqual(len(lines), 2, lines)
                summary, kept = lines
                self.assertTrue(summary.startswith("tarnel-cli: ") and summary.endswith(reason + "."), summary)
                self.assertEqual(kept, f"tarnel-cli: Die bisherige Datei {name} wurde behalten.")
                with open(self.path(name), "rb") as f:
                    self.assertEqual(f.read(), b"von gestern\n")
        # No temporary file was left beside them.
        self.assertEqual(sorted(os.listdir(self.app_dir)), sorted(name for _, name, _, _ in runs))

    def test_a_result_replaces_the_earlier_file_and_without_one_the_empty_result_is_written(self):
        server = self.server({google_target("kaffee"): google_answer(["kaffee kaufen"])}, wildcard=("raw", FAILED))
        for keywords, earlier, fmt, written in ((b"kaffee\nvoll\n", b"von gestern\n", "text", b"kaffee kaufen\n"),
                                                (b"voll\n", None, "text", b""),
                                                (b"voll\n", None, "csv", b"keyword,suggestion,hits,best_position,source\r\n"),
                                                (b"voll\n", None, "json", b'[\n    {\n        "keyword": "voll",\n'
                                                 b'        "suggestions": [\n        ]\n    }\n]\n')):
            with self.subTest(keywords=keywords, fmt=fmt):
                out = self.path("neu." + fmt)
                if earlier is not None:
                    with open(out, "wb") as f:
                        f.write(earlier)
                done = self.suggest(server, ["--format", fmt, "-o", out], keywords, expect=1)
                self.assertNotIn("behalten", done.stderr.decode("utf-8"))
                with open(out, "rb") as f:
                    self.assertEqual(f.read(), written)
                os.remove(out)

    def test_an_unwritable_file_ends_the_run_before_any_request(self):
        server = self.server({}, wildcard=google_answer(["x"]))
        os.mkdir(self.path("ordner"))
        os.mkdir(self.path("gesperrt"), 0o555)
        open(self.path("datei"), "wb").close()
        cases = ((self.path("fehlt/neu.txt"), "Den Ordner gibt es nicht.", ()),
                 (self.path("ordner"), "Das ist ein Ordner", ()),
                 (self.path("ordner") + "/", "Das ist ein Ordner", ()),
                 (self.path("datei/neu.txt"), "Ein Teil des Pfades ist kein Ordner", ()),
                 (self.path("gesperrt/neu.txt"), "Zugriff verweigert", "someone else"))
        for out, reason, runner in cases:
            for fmt in ("text", "xlsx"):
                with self.subTest(out=out, fmt=fmt):
                    done = self.suggest(server, ["--format", fmt, "-o", out], b"kaffee\n", expect=2,
                                        runner=self.someone_else() if runner else ())
                    self.assertEqual(done.stdout, b"")
                    self.assertEqual(done.stderr.decode("utf-8"),
                                     f'tarnel-cli: Datei "{out}" kann nicht erstellt werden. {reason}\n')
                    self.assertEqual(server.targets(), [])

    def test_standard_output_and_a_pipe_are_written_directly(self):
        server = self.server(ANSWERS)
        text = "".join(s + "\n" for _, s in ROWS).encode("utf-8")
        self.assertEqual(self.suggest(server, ["-o", "/dev/stdout"], KEYWORDS.encode()).stdout, text)
        # A file the shell appends to keeps what it held.
        with open(self.path("alle.txt"), "wb") as f:
            f.write(b"vorher\n")
        with open(self.path("alle.txt"), "ab") as f:
            self.suggest(server, ["-o", "/dev/stdout"], KEYWORDS.encode(), stdout=f)
        with open(self.path("alle.txt"), "rb") as f:
            self.assertEqual(f.read(), b"vorher\n" + text)
        # A workbook through a pipe is the whole workbook.
        with open(self.path("neu.xlsx"), "wb") as f:
            f.write(self.suggest(server, ["--format", "xlsx", "-o", "/dev/stdout"], KEYWORDS.encode()).stdout)
        self.assertEqual([r[:2] for r in xlsx_rows(self.path("neu.xlsx"))],
                         [["keyword", "suggestion"]] + [list(row) for row in ROWS])
        # A named pipe gets the bytes with no temporary file beside it.
        fifo = self.path("rohr")
        os.mkfifo(fifo)
        got = []

        def read():
            with open(fifo, "rb") as f:
                got.append(f.read())

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        self.suggest(server, ["--format", "csv", "-o", fifo], KEYWORDS.encode())
        reader.join(30)
        self.assertEqual(got, [self.suggest(server, ["--format", "csv"], KEYWORDS.encode()).stdout])
        self.assertEqual(sorted(os.listdir(self.app_dir)), ["alle.txt", "neu.xlsx", "rohr"])


class Interrupt(CliTest):
    def interrupted(self, args):
        """Starts a run whose third keyword never gets an answer, sends SIGINT while that
        request waits and returns the run and the seconds from the signal to its end."""
        server = self.server({google_target("eins"): google_answer(["eins a", "eins b"]),
                              google_target("zwei"): google_answer(["zwei a"]),
                              google_target("langsam"): "!hang"}, wildcard=google_answer(["nie"]))
        argv = [CLI, "suggest", "--app-dir", self.app_dir, "--google-host", server.address] + args
        with tempfile.TemporaryFile() as keywords:
            keywords.write(b"eins\nzwei\nlangsam\nvier\nfuenf\n")
            keywords.seek(0)
            child = subprocess.Popen(argv, stdin=keywords, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 60
        seen = []
        while google_target("langsam") not in seen and time.monotonic() < deadline:
            seen += server.targets()
            time.sleep(0.02)
        self.assertIn(google_target("langsam"), seen)
        time.sleep(0.2)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=30)
        return child.returncode, out, err, time.monotonic() - sent

    def test_a_waiting_request_ends_at_once_and_what_was_found_is_written(self):
        for parallel in ("1", "2"):
            with self.subTest(parallel=parallel):
                status, out, err, took = self.interrupted(["--parallel", parallel, "--format", "json"])
                self.assertEqual(status, 130, err.decode("utf-8"))
                self.assertLess(took, 1.0)
                found = {k["keyword"]: k["suggestions"] for k in suggestion_texts(json.loads(out))}
                self.assertEqual(found["eins"], ["eins a", "eins b"])
                self.assertEqual(found["zwei"], ["zwei a"])
                self.assertEqual(found["langsam"], [])
                self.assertIn("Abgebrochen", err.decode("utf-8"))
                self.assertNotIn("fehlgeschlagen", err.decode("utf-8"))

    def test_the_partial_workbook_and_csv_are_whole_files(self):
        out = self.path("teil.xlsx")
        status, _, _, _ = self.interrupted(["--format", "xlsx", "-o", out])
        self.assertEqual(status, 130)
        self.assertEqual([r[:2] for r in xlsx_rows(out)], [["keyword", "suggestion"], ["eins", "eins a"],
                                                            ["eins", "eins b"], ["zwei", "zwei a"]])
        status, out, _, _ = self.interrupted(["--format", "csv", "--pause", "10"])
        self.assertEqual(status, 130)
        self.assertEqual(out, b'keyword,suggestion,hits,best_position,source\r\neins,"eins a",1,1,google\r\n'
                              b'eins,"eins b",1,2,google\r\nzwei,"zwei a",1,1,google\r\n')


    def test_an_interrupted_run_is_recorded_as_cancelled(self):
        status, out, _, _ = self.interrupted(["--project", "p"])
        self.assertEqual((status, out), (130, b"eins a\neins b\nzwei a\n"))
        runs = json.loads(self.cli(["history", "--project", "p", "--format", "json"]).stdout)
        self.assertEqual([(r["keywords"], r["found"], r["cancelled"], r["cut_short"]) for r in runs],
                         [(5, 3, True, False)])
        self.assertTrue(self.cli(["history", "--project", "p"]).stdout.decode("utf-8").endswith("  abgebrochen\n"))


class Progress(CliTest):
    def test_no_progress_bytes_without_a_terminal(self):
        server = self.server({}, wildcard=google_answer(["x"]))
        done = self.suggest(server, [], b"a\nb\nc\n")
        self.assertEqual(done.stderr, b"")

    def run_on_terminal(self, args):
        """Runs with standard error on a pseudo terminal; returns all it wrote there."""
        server = self.server({}, wildcard=google_answer(["x"]))
        master, slave = pty.openpty()
        argv = [CLI, "suggest", "--app-dir", self.app_dir, "--google-host", server.address] + args
        with tempfile.TemporaryFile() as keywords:
            keywords.write("".join(f"kw{i}\n" for i in range(12)).encode())
            keywords.seek(0)
            child = subprocess.Popen(argv, stdin=keywords, stdout=subprocess.DEVNULL, stderr=slave)
        os.close(slave)
        shown = b""
        while True:
            ready, _, _ = select.select([master], [], [], 30)
            if not ready:
                break
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        child.wait(timeout=30)
        os.close(master)
        self.assertEqual(child.returncode, 0)
        return shown

    def test_the_bar_is_redrawn_in_one_line_and_cleared(self):
        shown = self.run_on_terminal(["--pause", "20"]).decode("utf-8")
        self.assertRegex(shown, r"\r\[#*\.*\]  \d+/12 Keywords · \d+ gefunden")
        self.assertNotIn("\n", shown)
        # The last thing drawn is blanks over the line.
        self.assertRegex(shown, r"\r +\r$")

    def test_quiet_draws_nothing(self):
        self.assertEqual(self.run_on_terminal(["--quiet"]), b"")


class Parity(CliTest):
    """The same list through the window's own handlers (the driver) and tarnel-cli."""

    def driver(self, server, option, commands):
        app_dir = tempfile.mkdtemp(prefix="tarnel-cli-driver-")
        try:
            done = subprocess.run([DRIVER, "--app-dir", app_dir, option, server.address],
                                  input="".join(c + "\n" for c in commands).encode(), capture_output=True,
                                  timeout=RUN_TIMEOUT_S)
        finally:
            shutil.rmtree(app_dir, ignore_errors=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.decode("utf-8").split("\n")
        count = int(lines[0].split(" ")[1])
        return [decode_driver(line[len("line "):]) for line in lines[1:1 + count]]

    def test_expansions_give_the_windows_list(self):
        keywords = ["kaffee", "tee", "kaffee"]
        phrases = {}
        for word in ["vs", "oder", "und", "gegen", "statt", "ähnlich", "wie", "besser als", "alternative",
                     "unterschied", "wo", "wann", "wieso"] + [chr(c) for c in range(ord("a"), ord("z") + 1)]:
            for keyword in ("kaffee", "tee"):
                for phrase in (keyword + " " + word, word + " " + keyword):
                    phrases[google_target(phrase)] = google_answer([phrase + " test", word, "gemeinsam"])
        server = self.server(phrases, wildcard=google_answer(["sonst"]))
        for item, expansion in (("Vergleiche1", "vergleiche"), ("Button5", "fragen"), ("Alphabet1", "alphabet")):
            for parallel in ("1", "3"):
                with self.subTest(expansion=expansion, parallel=parallel):
                    window = self.driver(server, "--google-host", [
                        "setting ParallelRequests " + parallel, "set Memo1 " + "\\r\\n".join(keywords),
                        "click " + item, "print lines Memo4"])
                    cli = self.suggest(server, ["--expand", expansion, "--parallel", parallel],
                                       "\n".join(keywords).encode()).stdout.decode("utf-8")
                    self.assertEqual(cli.split("\n")[:-1], window)
                    self.assertGreater(len(window), 10)
        self.assertEqual(os.listdir(self.app_dir), [])

    def test_bing_gives_the_windows_list(self):
        server = self.server({bing_target("küche"): '["küche",["k\\u00fcche tisch","küche"]]'.encode(),
                              bing_target("tisch"): '["tisch",["küche tisch","tisch"]]'.encode()})
        window = self.driver(server, "--bing-host", ["check Bing", "set Memo1 k\\u00fcche\\r\\ntisch", "click Button1",
                                                     "print lines Memo4"])
        cli = self.suggest(server, [], "küche\ntisch\n".encode(), source="bing").stdout.decode("utf-8")
        self.assertEqual(cli.split("\n")[:-1], window)
        self.assertEqual(window, ["küche", "küche tisch", "tisch"])


def youtube_target(keyword):
    return "/complete/search?client=youtube&ds=yt&q=" + urllib.parse.quote_plus(keyword)


def youtube_answer(query, suggestions):
    entries = ",".join(json.dumps([s, 0]) for s in suggestions)
    return f'window.google.ac.h([{json.dumps(query)},[{entries}],{{"k":1}}])'.encode("utf-8")


def amazon_target(keyword):
    return "/api/2017/suggestions?mid=A1PA6795UKMFR9&alias=aps&prefix=" + urllib.parse.quote_plus(keyword)


def amazon_answer(suggestions):
    return json.dumps({"alias": "aps", "suggestions": [{"type": "KEYWORD", "value": s} for s in suggestions]}).encode()


class MoreSources(CliTest):
    """YouTube and Amazon through --source: the same lists, fields and history as the window."""

    def test_youtube_and_amazon_in_the_json_and_the_history(self):
        youtube = self.server({youtube_target("kaffee"): youtube_answer("kaffee", ["kaffee rösten", "kaffee"]),
                               youtube_target("tee") + "&hl=de&gl=AT": youtube_answer("tee", ["tee <kalt>"]),
                               youtube_target("kaffee") + "&hl=de&gl=AT": youtube_answer("kaffee", ["kaffee"])})
        amazon = self.server({amazon_target("käse"): amazon_answer(["käse reibe", "käse"]),
                              amazon_target("brot"): b'{"suggestions":{"value":"brot"}}'})
        done = self.suggest(youtube, ["--format", "csv", "--csv-raw"], b"kaffee\n", source="youtube")
        self.assertEqual(list(csv.reader(io.StringIO(done.stdout.decode("utf-8"), newline="")))[1:],
                         [["kaffee", "kaffee rösten", "1", "1", "youtube"], ["kaffee", "kaffee", "1", "2", "youtube"]])
        self.suggest(youtube, ["--hl", "de", "--gl", "AT", "--project", "p"], b"tee\nkaffee\n", source="youtube")
        self.assertEqual(youtube.targets()[-2:], [youtube_target("tee") + "&hl=de&gl=AT",
                                                  youtube_target("kaffee") + "&hl=de&gl=AT"])
        done = self.suggest(amazon, ["--project", "p"], "käse\nbrot\n".encode(), source="amazon", expect=1)
        self.assertEqual(done.stdout.decode("utf-8"), "käse reibe\nkäse\n")
        self.assertIn("1 von 2 Anfragen ist fehlgeschlagen (Unerwartete Antwort von 127.0.0.1).",
                      done.stderr.decode("utf-8"))
        runs = json.loads(self.cli(["history", "--project", "p", "--format", "json"]).stdout)
        self.assertEqual([(r["source"], r["hl"], r["gl"], r["mkt"], r["failed_requests"]) for r in runs],
                         [("youtube", "de", "AT", "", 0), ("amazon", "", "", "", 1)])

    def test_source_and_scheme_values_are_checked(self):
        for args, message in ((["--source", "ebay"], "--source ist google, bing, youtube oder amazon, nicht: ebay"),
                              (["--amazon-scheme", "ftp"], "--amazon-scheme ist https oder http, nicht: ftp"),
                              (["--amazon-host", "[::1]"], "Ungültiger Wert für --amazon-host"),
                              (["--source", "amazon", "--mkt", "de-DE"], "--mkt gilt nur mit --source bing.")):
            with self.subTest(args=args):
                done = self.cli(["suggest"] + args, b"kaffee\n", expect=2)
                self.assertIn(message, done.stderr.decode("utf-8"))


class TlsServer:
    """tests/support/feed_server.py over HTTPS with a certificate of its own for 127.0.0.1;
    serves the files written with serve() and logs every request target."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="tarnel-tls-")
        self.root, self.state = os.path.join(self.dir, "root"), os.path.join(self.dir, "state")
        os.makedirs(self.root)
        os.makedirs(self.state)
        self.cert, key = os.path.join(self.dir, "cert.pem"), os.path.join(self.dir, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", key, "-out", self.cert], check=True, capture_output=True)
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "feed_server.py")
        self.process = subprocess.Popen([sys.executable, script, "--root", self.root, "--state", self.state,
                                         "--cert", self.cert, "--key", key])
        port_file = os.path.join(self.state, "port")
        for _ in range(200):
            if os.path.exists(port_file):
                break
            time.sleep(0.05)
        with open(port_file, encoding="ascii") as f:
            self.address = "127.0.0.1:" + f.read()

    def serve(self, relative, body):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(body)

    def targets(self):
        try:
            with open(os.path.join(self.state, "requests.log"), encoding="ascii") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        shutil.rmtree(self.dir, ignore_errors=True)


class Https(CliTest):
    """--https and Https=1 of tarnel.ini: the services asked over HTTPS, the certificate checked."""

    def tls_server(self):
        server = TlsServer()
        self.servers.append(server)
        server.serve("complete/search", google_answer(["kaffee bohnen"]))
        return server

    def test_https_asks_over_tls_with_the_certificate_checked(self):
        server = self.tls_server()
        trusted = ["suggest", "--google-host", server.address, "--ca-file", server.cert]
        self.assertEqual(self.cli(trusted + ["--https"], b"kaffee\n").stdout, b"kaffee bohnen\n")
        # The settings file's choice does the same without the option.
        with open(self.path("tarnel.ini"), "w", encoding="ascii") as f:
            f.write("[Einstellungen]\nHttps=1\n")
        self.assertEqual(self.cli(trusted, b"kaffee\n").stdout, b"kaffee bohnen\n")
        self.assertEqual(server.targets(), [google_target("kaffee")] * 2)
        # Not trusted: the request fails as a feed download's would, nothing reaches the server.
        done = self.cli(["suggest", "--https", "--google-host", server.address], b"kaffee\n", expect=1)
        self.assertIn("Keine sichere Verbindung zu 127.0.0.1", done.stderr.decode("utf-8"))
        self.assertEqual(len(server.targets()), 2)

    def test_https_is_an_option_of_suggest_alone(self):
        for args, message in ((["questions", "--https"], "--https gilt nur für suggest."),
                              (["history", "--project", "p", "--https"], "--https gilt nur für suggest."),
                              (["suggest", "--https=1"], "--https nimmt keinen Wert.")):
            with self.subTest(args=args):
                done = self.cli(args, b"kaffee\n", expect=2)
                self.assertIn(message, done.stderr.decode("utf-8"))


class Depth(CliTest):
    """--depth asks the new suggestions in further rounds; --max-requests caps a round."""

    def test_later_rounds_their_keywords_and_the_cap(self):
        server = self.server({google_target("kaffee"): google_answer(["kaffee bohnen", "kaffee maschine", "kaffee"]),
                              google_target("kaffee bohnen"): google_answer(["kaffee bohnen 1kg", "kaffee maschine"]),
                              google_target("kaffee maschine"): google_answer(["kaffee maschine test"]),
                              google_target("kaffee bohnen 1kg"): google_answer([])})
        done = self.suggest(server, ["--depth", "2", "--format", "json"], b"kaffee\n")
        self.assertEqual(json.loads(done.stdout), [
            {"keyword": "kaffee", "suggestions": [
                {"suggestion": "kaffee bohnen", "hits": 1, "best_position": 1, "source": "google"},
                {"suggestion": "kaffee maschine", "hits": 1, "best_position": 2, "source": "google"},
                {"suggestion": "kaffee", "hits": 1, "best_position": 3, "source": "google"}]},
            {"keyword": "kaffee bohnen", "suggestions": [
                {"suggestion": "kaffee bohnen 1kg", "hits": 1, "best_position": 1, "source": "google"}]},
            {"keyword": "kaffee maschine", "suggestions": [
                {"suggestion": "kaffee maschine test", "hits": 1, "best_position": 1, "source": "google"}]}])
        self.assertEqual(server.targets(), [google_target(k) for k in ("kaffee", "kaffee bohnen", "kaffee maschine")])
        done = self.suggest(server, ["--depth", "3", "--max-requests", "1"], b"kaffee\n")
        self.assertEqual(done.stdout.decode("utf-8").split("\n")[:-1],
                         ["kaffee bohnen", "kaffee maschine", "kaffee", "kaffee bohnen 1kg"])
        # Round 2 asks its first keyword only, round 3 the first of what that found.
        self.assertEqual(server.targets(), [google_target(k) for k in ("kaffee", "kaffee bohnen", "kaffee bohnen 1kg")])
        # Depth 1 is the plain harvest.
        done = self.suggest(server, ["--depth", "1"], b"kaffee\n")
        self.assertEqual(done.stdout.decode("utf-8"), "kaffee bohnen\nkaffee maschine\nkaffee\n")

    def test_bad_values_are_refused(self):
        for args, message in ((["--depth", "4"], "Tiefe: 4 liegt nicht zwischen 1 und 3."),
                              (["--depth", "0"], "Tiefe: 0 liegt nicht zwischen 1 und 3."),
                              (["--max-requests", "10001"], "Anfragen je Runde: 10001 liegt nicht zwischen 1 und 10.000."),
                              (["--max-requests", "viele"], "--max-requests braucht eine ganze Zahl ab 0, nicht: viele")):
            with self.subTest(args=args):
                done = self.cli(["suggest"] + args, b"kaffee\n", expect=2)
                self.assertIn(message, done.stderr.decode("utf-8"))


class Questions(CliTest):
    def feed(self):
        server = CannedServer(FEED_SERVER)
        self.servers.append(server)
        return ["--feed-host", f"127.0.0.1:{server.port}", "--feed-scheme", "http"]

    QUESTION = {"title": "Wie alt werden Hunde?", "text": "Mein Hund ist zwölf.",
                "link": "https://www.gutefrage.net/frage/1"}

    def test_every_format_holds_the_grid_columns(self):
        feed = self.feed()
        keywords = "hund\nfußball\nkatze\n".encode()
        text = self.cli(["questions"] + feed, keywords).stdout.decode("utf-8")
        self.assertEqual(text, "Wie alt werden Hunde?\nWie alt werden Hunde?\n")
        rows = list(csv.reader(io.StringIO(self.cli(["questions", "--format", "csv"] + feed, keywords)
                                           .stdout.decode("utf-8"), newline="")))
        q = self.QUESTION
        self.assertEqual(rows, [["keyword", "title", "text", "link"], ["hund", q["title"], q["text"], q["link"]],
                                ["katze", q["title"], q["text"], q["link"]]])
        found = json.loads(self.cli(["questions", "--format", "json"] + feed, keywords).stdout)
        self.assertEqual(found, [{"keyword": "hund", "questions": [q]}, {"keyword": "fußball", "questions": []},
                                 {"keyword": "katze", "questions": [q]}])
        self.cli(["questions", "--format", "xlsx", "-o", self.path("fragen.xlsx")] + feed, keywords)
        self.assertEqual(xlsx_rows(self.path("fragen.xlsx")), rows)
        self.assertEqual(os.listdir(self.app_dir), ["fragen.xlsx"])

    def test_a_broken_feed_ends_the_harvest_with_what_it_found(self):
        done = self.cli(["questions", "--format", "csv"] + self.feed(), b"hund\nkaputt\nkatze\n", expect=1)
        self.assertEqual(len(list(csv.reader(io.StringIO(done.stdout.decode("utf-8"), newline="")))), 2)
        self.assertIn('Das End-Tag "titel" passt nicht zum Start-Tag "title"', done.stderr.decode("utf-8"))

    def test_feeds_that_cannot_be_loaded_are_counted(self):
        done = self.cli(["questions"] + self.feed(), b"hund\nfehlt\n", expect=1)
        self.assertEqual(done.stdout.decode("utf-8"), "Wie alt werden Hunde?\n")
        self.assertEqual(done.stderr.decode("utf-8"),
                         "tarnel-cli: 1 von 2 Feeds konnte nicht geladen werden (HTTP 404).\n")


RUN_COLUMNS = ["id", "started", "ended", "source", "hl", "gl", "mkt", "expansion", "parallel", "keywords", "requests",
               "failed_requests", "found", "new", "cancelled", "cut_short"]


def csv_cell(value):
    """A value of the runs' JSON as the csv writes it."""
    return ("true" if value else "false") if isinstance(value, bool) else str(value)


class History(CliTest):
    """suggest --project records its runs in tarnel.sqlite, history lists them."""

    def history(self, fmt="text", project="p", expect=0, **run):
        return self.cli(["history", "--project", project, "--format", fmt], expect=expect, **run)

    def runs(self, project="p"):
        return json.loads(self.history("json", project).stdout)

    def files(self):
        """Every file of the program folder with its bytes."""
        found = {}
        for name in sorted(os.listdir(self.app_dir)):
            with open(self.path(name), "rb") as f:
                found[name] = f.read()
        return found

    def test_new_only_writes_what_no_earlier_run_of_the_project_and_source_had(self):
        first = self.server({google_target("kaffee"): google_answer(["kaffee kaufen", "kaffee bohnen"]),
                             google_target("tee"): google_answer(["tee grün"])})
        second = self.server({google_target("kaffee"): google_answer(["kaffee bohnen", "kaffee neu", "kaffee kaufen"]),
                              google_target("tee"): ("raw", FAILED)})
        bing = self.server({bing_target("kaffee") + "&mkt=de-AT": '["kaffee",["kaffee kaufen","kaffee bing"]]'.encode(),
                            bing_target("tee") + "&mkt=de-AT": b'["tee",[]]'})
        done = self.suggest(first, ["--project", "p", "--new-only"], b"kaffee\ntee\n")
        self.assertEqual(done.stdout.decode("utf-8"), "kaffee kaufen\nkaffee bohnen\ntee grün\n")
        # Another project's runs are no earlier runs of this one.
        self.suggest(second, ["--project", "anderes"], b"kaffee\n")
        done = self.suggest(second, ["--project", "p", "--new-only", "--format", "csv"], b"kaffee\ntee\n", expect=1)
        self.assertEqual(list(csv.reader(io.StringIO(done.stdout.decode("utf-8"), newline=""))),
                         [["keyword", "suggestion", "hits", "best_position", "source"],
                          ["kaffee", "kaffee neu", "1", "2", "google"]])
        self.assertEqual(done.stderr.decode("utf-8"), "tarnel-cli: 1 von 2 Anfragen ist fehlgeschlagen (HTTP 503).\n")
        # What is new is told per source: Bing never had "kaffee kaufen". (Its list holds
        # the keywords too, as the window's does.)
        done = self.suggest(bing, ["--project", "p", "--new-only", "--mkt", "de-AT"], b"kaffee\ntee\n", source="bing")
        self.assertEqual(done.stdout.decode("utf-8"), "kaffee\nkaffee kaufen\nkaffee bing\ntee\n")

        runs = self.runs()
        self.assertEqual([(r["source"], r["mkt"], r["keywords"], r["requests"], r["failed_requests"], r["found"],
                           r["new"]) for r in runs],
                         [("google", "", 2, 2, 0, 3, 3), ("google", "", 2, 2, 1, 3, 1),
                          ("bing", "de-AT", 2, 2, 0, 4, 4)])
        self.assertEqual([r["id"] for r in runs], sorted(r["id"] for r in runs))
        self.assertEqual([(r["found"], r["new"]) for r in self.runs("anderes")], [(3, 3)])

    def test_the_runs_in_every_format(self):
        first = self.server({google_target("kaffee"): google_answer(["a", "b"]),
                             google_target("tee"): google_answer(["b"])})
        second = self.server({google_target("wie tee") + "&hl=en&gl=AT": google_answer(["b", "c"]),
                              google_target("wer tee") + "&hl=en&gl=AT": ("raw", FAILED)})
        with open(self.path("fragen.txt"), "wb") as f:
            f.write(b"wie\r\nwer\r\n")
        begun = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        self.suggest(first, ["--project", "p"], b"kaffee\ntee\n")
        self.suggest(second, ["--project", "p", "--hl", "en", "--gl", "AT", "--parallel", "2", "--expand", "fragen"],
                     b"tee\n", expect=1)
        finished = datetime.datetime.now(datetime.timezone.utc)

        runs = self.runs()
        self.assertEqual([list(r.keys()) for r in runs], [sorted(RUN_COLUMNS)] * 2)
        self.assertEqual([{k: v for k, v in r.items() if k not in ("id", "started", "ended")} for r in runs], [
            {"source": "google", "hl": "", "gl": "", "mkt": "", "expansion": "", "parallel": 1, "keywords": 2,
             "requests": 2, "failed_requests": 0, "found": 2, "new": 2, "cancelled": False, "cut_short": False},
            {"source": "google", "hl": "en", "gl": "AT", "mkt": "", "expansion": "fragen", "parallel": 2,
             "keywords": 2, "requests": 2, "failed_requests": 1, "found": 2, "new": 1, "cancelled": False,
             "cut_short": False}])
        times = [datetime.datetime.strptime(r[key], "%Y-%m-%dT%H:%M:%S%z")
                 for r in runs for key in ("started", "ended")]
        self.assertEqual(times, sorted(times))
        self.assertTrue(begun <= times[0] and times[-1] <= finished, (begun, times, finished))

        table = [RUN_COLUMNS] + [[csv_cell(r[c]) for c in RUN_COLUMNS] for r in runs]
        done = self.history("csv")
        self.assertTrue(done.stdout.endswith(b"\r\n"))
        self.assertEqual(list(csv.reader(io.StringIO(done.stdout.decode("utf-8"), newline=""))), table)
        self.cli(["history", "--project", "p", "--format", "xlsx", "-o", self.path("laeufe.xlsx")])
        self.assertEqual(xlsx_rows(self.path("laeufe.xlsx")), table)

        # For people: the start in local time, here five and a half hours ahead of UTC.
        lines = self.history("text", env={"TZ": "IST-5:30"}).stdout.decode("utf-8").split("\n")
        self.assertEqual(lines[-1], "")
        local = [(datetime.datetime.strptime(r["started"], "%Y-%m-%dT%H:%M:%S%z")
                  + datetime.timedelta(hours=5, minutes=30)).strftime("%d.%m.%Y %H:%M") for r in runs]
        self.assertEqual([re.split(r" {2,}", line.strip()) for line in lines[:-1]], [
            ["Lauf", "Beginn", "Quelle", "Keywords", "gefunden", "neu", "fehlgeschlagen", "Zustand"],
            [str(runs[0]["id"]), local[0], "google", "2", "2", "2", "0", "vollständig"],
            [str(runs[1]["id"]), local[1], "google", "2", "2", "1", "1", "vollständig"]])
        # Aligned: the texts begin where their headings begin, the counts end where theirs end.
        def edges(line):
            cells = [m.span() for m in re.finditer(r"\S+(?: \S+)*", line)]
            return [begin if column in (1, 2, 7) else end for column, (begin, end) in enumerate(cells)]

        self.assertEqual([edges(line) for line in lines[1:-1]], [edges(lines[0])] * 2)

    def test_a_project_without_runs_is_an_empty_list_and_makes_no_file(self):
        for fmt, out, err in (("text", b"", "tarnel-cli: Im Verlauf steht kein Lauf des Projekts „leer“.\n"),
                              ("csv", (",".join(RUN_COLUMNS) + "\r\n").encode(), ""),
                              ("json", b"[\n]\n", "")):
            with self.subTest(fmt):
                done = self.history(fmt, "leer")
                self.assertEqual((done.stdout, done.stderr.decode("utf-8")), (out, err))
        self.assertEqual(os.listdir(self.app_dir), [])
        # Nor when the history holds another project's runs.
        self.suggest(self.server({}, wildcard=google_answer(["x"])), ["--project", "p"], b"kaffee\n")
        self.assertEqual(self.runs("leer"), [])

    def test_a_busy_history_is_waited_for_then_the_output_written_and_the_run_left_out(self):
        before = self.server({google_target("kaffee"): google_answer(["alt"])})
        after = self.server({google_target("kaffee"): google_answer(["alt", "neu"])})
        self.suggest(before, ["--project", "p"], b"kaffee\n")
        listed = self.history("json").stdout
        out = self.path("neu.txt")
        holder = sqlite3.connect(self.path("tarnel.sqlite"), isolation_level=None)
        try:
            holder.execute("BEGIN IMMEDIATE")
            # Without the run recorded, --new-only still knows what the history held.
            for args, written in (([], b"alt\nneu\n"), (["--new-only"], b"neu\n")):
                with self.subTest(args):
                    started = time.monotonic()
                    done = self.suggest(after, ["--project", "p", "-o", out] + args, b"kaffee\n", expect=1)
                    self.assertGreater(time.monotonic() - started, 4.5)
                    self.assertEqual(done.stderr.decode("utf-8"),
                                     "tarnel-cli: Der Verlauf ist gerade belegt; dieser Lauf wurde nicht eingetragen.\n")
                    with open(out, "rb") as f:
                        self.assertEqual(f.read(), written)
        finally:
            holder.rollback()
            holder.close()
        self.assertEqual(self.history("json").stdout, listed)

    def left_alone(self, message, runner=()):
        """Runs suggest --project again on a history that can neither take the run nor be
        read: the output is written, --new-only's too, with nothing left out, the message
        told, the status 1 and the program folder as it was."""
        server = self.server({}, wildcard=google_answer(["x"]))
        files = self.files()
        for args in ([], ["--new-only"]):
            with self.subTest(args):
                done = self.suggest(server, ["--project", "p"] + args, b"kaffee\n", expect=1, runner=runner)
                self.assertEqual(done.stdout, b"x\n")
                told = done.stderr.decode("utf-8")
                self.assertIn(message, told)
                self.assertIn("tarnel-cli: Dieser Lauf wurde nicht eingetragen.\n", told)
                self.assertEqual("--new-only schreibt daher alle gefundenen." in told, bool(args), told)
                self.assertEqual(self.files(), files)

    def test_a_read_only_program_folder(self):
        self.suggest(self.server({}, wildcard=google_answer(["x"])), ["--project", "p"], b"kaffee\n")
        runner = self.someone_else()
        os.chmod(self.app_dir, 0o555)
        try:
            if not runner and os.access(self.app_dir, os.W_OK):
                self.skipTest("Schreibschutz wirkt hier nicht")
            # The history can still be read (its -wal and -shm are there): the run is
            # not recorded, but --new-only still knows what is not new.
            server = self.server({}, wildcard=google_answer(["x", "y"]))
            files = self.files()
            for args, out in (([], b"x\ny\n"), (["--new-only"], b"y\n")):
                with self.subTest(args):
                    done = self.suggest(server, ["--project", "p"] + args, b"kaffee\n", expect=1, runner=runner)
                    self.assertEqual(done.stdout, out)
                    self.assertEqual(done.stderr.decode("utf-8"),
                                     f"tarnel-cli: Der Verlauf kann nicht geschrieben werden: der Ordner "
                                     f"„{self.app_dir}“ ist schreibgeschützt. Dieser Lauf wurde nicht eingetragen.\n")
                    self.assertEqual(self.files(), files)
        finally:
            os.chmod(self.app_dir, 0o755)

    def test_a_history_of_a_newer_version(self):
        self.suggest(self.server({}, wildcard=google_answer(["x"])), ["--project", "p"], b"kaffee\n")
        # A later version keeps its version in the header and in its table.
        newer = sqlite3.connect(self.path("tarnel.sqlite"))
        newer.execute("UPDATE schema_version SET version = 99")
        newer.commit()
        newer.execute("PRAGMA user_version = 99")
        newer.close()
        message = f"Der Verlauf „{self.path('tarnel.sqlite')}“ stammt von einer neueren Version von Tarnel"
        self.left_alone(message)
        # Nor can its runs be listed.
        done = self.history("json", expect=2)
        self.assertEqual(done.stdout, b"")
        self.assertIn(message, done.stderr.decode("utf-8"))

    def test_a_damaged_history_is_set_aside_and_the_run_recorded_in_a_new_one(self):
        damaged = b"kein Verlauf " * 400
        with open(self.path("tarnel.sqlite"), "wb") as f:
            f.write(damaged)
        done = self.suggest(self.server({}, wildcard=google_answer(["x"])), ["--project", "p", "--new-only"],
                            b"kaffee\n")
        self.assertEqual(done.stdout, b"x\n")
        aside = [name for name in os.listdir(self.app_dir) if name.startswith("tarnel.sqlite.defekt-")]
        self.assertEqual(len(aside), 1)
        self.assertRegex(aside[0], r"^tarnel\.sqlite\.defekt-\d{8}-\d{6}$")
        self.assertEqual(done.stderr.decode("utf-8"),
                         f"tarnel-cli: Der Verlauf war beschädigt und wurde als {aside[0]} beiseitegelegt; ein neuer "
                         "Verlauf wurde begonnen.\n")
        with open(self.path(aside[0]), "rb") as f:
            self.assertEqual(f.read(), damaged)
        self.assertEqual([(r["found"], r["new"]) for r in self.runs()], [(1, 1)])

    def test_listing_a_damaged_history_says_so_and_leaves_it(self):
        self.suggest(self.server({}, wildcard=google_answer(["x"])), ["--project", "p"], b"kaffee\n")
        with open(self.path("tarnel.sqlite"), "r+b") as f:
            f.seek(60)  # the schema version in the header
            f.write(b"\xff\xff\xff\xff")
        with open(self.path("tarnel.sqlite"), "rb") as f:
            damaged = f.read()
        # SQLite's shared-memory index (-shm) is its own to rewrite; the history is not.
        kept = lambda: {name: data for name, data in self.files().items() if not name.endswith("-shm")}
        files = kept()
        done = self.history("json", expect=1)
        self.assertEqual(done.stdout, b"")
        self.assertEqual(done.stderr.decode("utf-8"),
                         f"tarnel-cli: Der Verlauf „{self.path('tarnel.sqlite')}“ ist beschädigt. Er wird beim nächsten "
                         "Eintragen eines Laufs beiseitegelegt und ein neuer begonnen.\n")
        self.assertEqual(kept(), files)
        with open(self.path("tarnel.sqlite"), "rb") as f:
            self.assertEqual(f.read(), damaged)
        # The next run sets it aside and is recorded.
        self.suggest(self.server({}, wildcard=google_answer(["x"])), ["--project", "p"], b"kaffee\n")
        aside = [n for n in os.listdir(self.app_dir) if re.fullmatch(r"tarnel\.sqlite\.defekt-\d{8}-\d{6}", n)]
        self.assertEqual(len(aside), 1)
        with open(self.path(aside[0]), "rb") as f:
            self.assertEqual(f.read(), damaged)
        self.assertEqual([(r["found"], r["new"]) for r in self.runs()], [(1, 1)])

    def test_usage_errors_give_two_and_touch_nothing(self):
        server = self.server({}, wildcard=google_answer(["x"]))
        for args, message in ((["suggest", "--google-host", server.address, "--new-only"],
                               "--new-only braucht --project NAME"),
                              (["questions", "--project", "p"], "--project gilt nur für suggest und history."),
                              (["history"], "history braucht --project NAME."),
                              (["history", "--project", "p", "--new-only"], "--new-only gilt nur für suggest."),
                              (["history", "--project", "p", "liste.txt"], "history liest keine Keyword-Liste")):
            with self.subTest(args):
                done = self.cli(args, b"kaffee\n", expect=2)
                self.assertEqual(done.stdout, b"")
                self.assertIn(message, done.stderr.decode("utf-8"))
        self.assertEqual(server.targets(), [])
        self.assertEqual(os.listdir(self.app_dir), [])

class LoopbackListener:
    """A server on 127.0.0.1 with a port of its own that hands each connection to
    _serve(client) until stop()."""

    def __init__(self):
        self._listener = socket.create_server(("127.0.0.1", 0))
        self._listener.settimeout(0.2)
        self.port = self._listener.getsockname()[1]
        self._stopping = threading.Event()
        self._thread = threading.Thread(target=self._accept, daemon=True)
        self._thread.start()

    def stop(self):
        self._stopping.set()
        self._thread.join(5)
        self._listener.close()

    def _accept(self):
        while not self._stopping.is_set():
            try:
                client, _ = self._listener.accept()
            except OSError:
                continue
            threading.Thread(target=self._serve, args=(client,), daemon=True).start()


class RecordingSocks(LoopbackListener):
    """A SOCKS5 proxy on 127.0.0.1 that notes the target of every connection as the
    client sent it, ("name", "localhost", PORT) or ("ipv4", "127.0.0.1", PORT), then
    connects there and relays both ways."""

    def __init__(self):
        self.targets = []
        self._lock = threading.Lock()
        super().__init__()

    def url(self, scheme):
        return f"{scheme}://127.0.0.1:{self.port}"

    def take(self):
        with self._lock:
            taken, self.targets = self.targets, []
        return taken

    def _serve(self, client):
        def exactly(count):
            data = b""
            while len(data) < count:
                chunk = client.recv(count - len(data))
                if not chunk:
                    raise ConnectionError("cut short")
                data += chunk
            return data

        with client:
            try:
                client.settimeout(30)
                _, methods = exactly(2)
                exactly(methods)
                client.sendall(b"\x05\x00")
                _, command, _, kind = exactly(4)
                if kind == 1:
                    target = ("ipv4", socket.inet_ntoa(exactly(4)))
                elif kind == 3:
                    target = ("name", exactly(exactly(1)[0]).decode("ascii"))
                else:
                    target = ("ipv6", socket.inet_ntop(socket.AF_INET6, exactly(16)))
                port = struct.unpack(">H", exactly(2))[0]
                with self._lock:
                    self.targets.append(target + (port,))
                if command != 1:
                    client.sendall(b"\x05\x07\x00\x01\0\0\0\0\0\0")
                    return
                upstream = socket.create_connection((target[1], port), timeout=10)
            except OSError:
                return
            with upstream:
                client.sendall(b"\x05\x00\x00\x01\x7f\x00\x00\x01" + struct.pack(">H", upstream.getsockname()[1]))
                upstream.settimeout(30)
                back = threading.Thread(target=self._pump, args=(upstream, client), daemon=True)
                back.start()
                self._pump(client, upstream)
                back.join(30)

    @staticmethod
    def _pump(source, sink):
        try:
            while chunk := source.recv(65536):
                sink.sendall(chunk)
        except OSError:
            pass
        try:
            sink.shutdown(socket.SHUT_WR)
        except OSError:
            pass


class BrokenProxy(LoopbackListener):
    """An HTTP proxy on 127.0.0.1 that forwards nothing: it answers every request itself
    with `answer` (bytes, then it closes) or closes it unanswered (None)."""

    def __init__(self, answer):
        self.answer = answer
        self.requests = 0
        self._count = threading.Lock()
        super().__init__()
        self.host = "127.0.0.1"
        self.label = f"{self.host}:{self.port}"

    def url(self):
        return f"http://{self.label}"

    def _serve(self, client):
        with client:
            try:
                client.settimeout(5)
                head = b""
                while b"\r\n\r\n" not in head and (chunk := client.recv(4096)):
                    head += chunk
                with self._count:
                    self.requests += 1
                if self.answer is not None:
                    client.sendall(self.answer)
            except OSError:
                pass


def proxy_page(status, headers):
    """An error page a proxy made, with its marks in the headers."""
    body = f"<html><head><title>{status}</title></head><body><h1>{status}</h1></body></html>\n".encode()
    return (f"HTTP/1.0 {status}\r\n{headers}Content-Type: text/html\r\nContent-Length: {len(body)}\r\n"
            "Connection: close\r\n\r\n").encode() + body


class SlowGoogle:
    """Google's suggestion service on 127.0.0.1 for every keyword ("KEYWORD eins"), each
    answer after delay_s, on kept-open connections: a run that lasts a while."""

    def __init__(self, delay_s):
        self._lock = threading.Lock()
        self.visits = []
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                keyword = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query).get("q", [""])[0]
                with outer._lock:
                    outer.visits.append((self.client_address[0], self.path))
                time.sleep(delay_s)
                body = google_answer([keyword + " eins"])
                self.send_response(200)
                self.send_header("Content-Type", "text/xml; charset=UTF-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True

        self._httpd = Server(("127.0.0.1", 0), Handler)
        self.address = f"127.0.0.1:{self._httpd.server_address[1]}"
        threading.Thread(target=self._httpd.serve_forever, daemon=True).start()

    def take_visits(self):
        with self._lock:
            taken, self.visits = self.visits, []
        return taken

    def stop(self):
        self._httpd.shutdown()
        self._httpd.server_close()


# Twenty keywords, each with a suggestion of its own, so that the output tells every
# keyword that was answered.
MANY = [f"kw{i:02}" for i in range(1, 21)]
MANY_IN = "".join(k + "\n" for k in MANY).encode()
MANY_OUT = "".join(k + " eins\n" for k in MANY).encode()
ROWS_OUT = "".join(s + "\n" for _, s in ROWS).encode("utf-8")


def proxy_options(*urls):
    return [option for url in urls for option in ("--proxy", url)]


class Proxies(CliTest):
    """--proxy and the proxy of tarnel.ini, through real proxies on loopback addresses of
    their own (tests/support/real_proxies.py): the fake servers see the address of the
    proxy a request came through as its client's, 127.0.0.1 for a direct request."""

    def setUp(self):
        super().setUp()
        self.proxies = RealProxies()
        self.addCleanup(self.proxies.stop)

    def start(self, program, **options):
        # A missing proxy fails the test: scripts/install-deps.sh --tests installs both.
        return getattr(self.proxies, program)(**options)

    def many(self):
        return self.server({google_target(k): google_answer([k + " eins"]) for k in MANY})

    @staticmethod
    def clients(server):
        """The addresses the requests since the last look came from, in order."""
        return [address for address, _ in (server.server if isinstance(server, ScriptedServer) else server)
                .take_visits()]

    def write_settings(self, *lines):
        with open(self.path("tarnel.ini"), "w", encoding="utf-8") as f:
            f.write("[Einstellungen]\n" + "".join(line + "\n" for line in lines))

    def test_every_kind_of_proxy_carries_the_requests_unchanged(self):
        server = self.server(ANSWERS)
        direct = self.suggest(server, ["--format", "json"], KEYWORDS.encode())
        self.assertEqual(self.clients(server), ["127.0.0.1"] * 3)
        http, socks = self.start("tinyproxy"), self.start("microsocks")
        self.assertEqual((http.host, socks.host), ("127.0.0.2", "127.0.0.3"))
        sent = [("GET " + google_target(k)) for k in KEYWORDS.split()]
        # socks5h hands the name to the proxy, which resolves it.
        for url, host, through in ((http.url(), "127.0.0.1", http.host), (http.url(), "localhost", http.host),
                                   (socks.url(), "127.0.0.1", socks.host), (socks.url("socks5h"), "localhost", socks.host)):
            with self.subTest(url=url, host=host):
                done = self.cli(["suggest", "--google-host", f"{host}:{server.server.port}", "--proxy", url,
                                 "--format", "json"], KEYWORDS.encode())
                self.assertEqual((done.stdout, done.stderr), (direct.stdout, b""))
                self.assertEqual(server.server.take_visits(), [(through, target) for target in sent])

    def test_socks5h_leaves_the_name_to_the_proxy_and_socks5_resolves_it(self):
        server = self.server(ANSWERS)
        recorder = RecordingSocks()
        self.addCleanup(recorder.stop)
        port = server.server.port
        for scheme, target in (("socks5h", ("name", "localhost", port)), ("socks5", ("ipv4", "127.0.0.1", port))):
            with self.subTest(scheme):
                done = self.cli(["suggest", "--google-host", f"localhost:{port}", "--proxy", recorder.url(scheme)],
                                KEYWORDS.encode())
                self.assertEqual(done.stdout, ROWS_OUT)
                targets = recorder.take()
                self.assertTrue(targets)
                self.assertEqual(set(targets), {target})

    def test_a_list_takes_its_proxies_in_turn(self):
        server = self.many()
        http, socks = self.start("tinyproxy"), self.start("microsocks")
        # Requests at once share the connections out over the proxies, as evenly as they go.
        for parallel in ("1", "4"):
            with self.subTest(parallel=parallel):
                done = self.suggest(server, proxy_options(http.url(), socks.url()) + ["--parallel", parallel], MANY_IN)
                self.assertEqual((done.stdout, done.stderr), (MANY_OUT, b""))
                clients = self.clients(server)
                self.assertEqual(sorted(set(clients)), [http.host, socks.host])
                self.assertEqual(len(clients), len(MANY))
                for host in (http.host, socks.host):
                    self.assertAlmostEqual(clients.count(host), len(MANY) / 2, delta=2, msg=clients)

    def test_a_dead_proxy_of_a_list_is_left_out_and_every_keyword_still_answered(self):
        server = self.many()
        alive, dead = self.start("tinyproxy"), self.proxies.dead()
        for order in ((dead, alive), (alive, dead)):
            with self.subTest(first=order[0].label):
                # The status tells that the settings want looking at.
                done = self.suggest(server, proxy_options(*(p.url() for p in order)), MANY_IN, expect=1)
                self.assertEqual(done.stdout, MANY_OUT)
                self.assertEqual(self.clients(server), [alive.host] * len(MANY))
                told = done.stderr.decode("utf-8")
                self.assertEqual(told.count(f"Proxy {dead.label} nicht erreichbar."), 1, told)
                self.assertNotIn("fehlgeschlagen", told)
                self.assertNotIn(alive.label, told)

    def broken(self, answer):
        proxy = BrokenProxy(answer)
        self.addCleanup(proxy.stop)
        return proxy

    def test_a_proxy_that_fails_requests_itself_is_left_out_and_every_keyword_answered(self):
        server = self.many()
        good = self.start("tinyproxy")
        for case, bad, reason in (
                ("tinyproxy refusing the client", self.start("tinyproxy", refuse=True),
                 "lehnt die Verbindung ab (HTTP 403)"),
                ("tinyproxy's 502 page", self.broken(proxy_page("502 Bad Gateway", "Server: tinyproxy/1.11.1\r\n")),
                 "meldet einen Fehler (HTTP 502)"),
                ("squid's 504 page", self.broken(proxy_page("504 Gateway Timeout", "Server: squid/5.7\r\n"
                                                            "X-Squid-Error: ERR_READ_TIMEOUT 0\r\n")),
                 "meldet einen Fehler (HTTP 504)"),
                ("closing unanswered", self.broken(None), "antwortet nicht")):
            for parallel in ("1", "4"):
                with self.subTest(case, parallel=parallel):
                    done = self.suggest(server, proxy_options(bad.url(), good.url()) + ["--parallel", parallel],
                                        MANY_IN, expect=1)
                    self.assertEqual(done.stdout, MANY_OUT)
                    # Named once, for what it did; the service is not blamed.
                    self.assertEqual(done.stderr.decode("utf-8"), f"tarnel-cli: Proxy {bad.label} {reason}.\n")
                    self.assertEqual(self.clients(server), [good.host] * len(MANY))
            # Alone it fails every keyword with its reason, never the service's.
            with self.subTest(case, alone=True):
                done = self.suggest(server, ["--proxy", bad.url()], KEYWORDS.encode(), expect=1)
                self.assertEqual(done.stdout, b"")
                told = done.stderr.decode("utf-8")
                self.assertIn(f"(Proxy {bad.label} {reason})", told)
                self.assertNotIn(server.address, told)
                self.assertEqual(self.clients(server), [])

    def test_the_services_own_error_status_through_a_proxy_stays_the_services(self):
        page = b"<html>Fehler</html>"
        server = self.server({}, wildcard=("raw", b"HTTP/1.1 502 Bad Gateway\r\nServer: nginx\r\nContent-Length: "
                                           + str(len(page)).encode() + b"\r\n\r\n" + page))
        http, socks = self.start("tinyproxy"), self.start("microsocks")
        done = self.suggest(server, proxy_options(http.url(), socks.url()), MANY_IN, expect=1)
        self.assertEqual(done.stdout, b"")
        told = done.stderr.decode("utf-8")
        self.assertIn("20 von 20 Anfragen sind fehlgeschlagen (HTTP 502).", told)
        self.assertNotIn("Proxy", told)
        # Each keyword asked once: the answer was the service's, not sent again.
        self.assertEqual(sorted(self.clients(server)), sorted([http.host] * 10 + [socks.host] * 10))

    def test_a_proxy_killed_during_the_run_costs_no_keyword(self):
        slow = SlowGoogle(0.02)
        self.servers.append(slow)
        proxies = [self.start("tinyproxy") for _ in range(3)]
        for parallel, count in (("4", 800), ("1", 250)):
            with self.subTest(parallel=parallel):
                keywords = [f"kw{i:03}" for i in range(count)]
                ran = {}
                run = threading.Thread(target=lambda: ran.update(done=self.suggest(
                    slow, proxy_options(*(p.url() for p in proxies)) + ["--parallel", parallel],
                    "".join(k + "\n" for k in keywords).encode(), expect=None)))
                run.start()
                killer = ProxyKiller(proxies, times=10)
                killer.accompany(run)
                done = ran["done"]
                trace = f"seed {killer.seed}: {done.stderr.decode('utf-8')}"
                self.assertEqual(killer.kills, 10, trace)
                self.assertEqual(done.stdout.decode("utf-8"), "".join(k + " eins\n" for k in keywords), trace)
                # Only the proxies left out while they were down are told of, each once.
                told = done.stderr.decode("utf-8")
                self.assertEqual(done.returncode, 1 if told else 0, trace)
                if told:
                    self.assertRegex(told, r"^tarnel-cli: Proxy 127\.0\.0\.\d+:\d+ (nicht erreichbar|antwortet nicht)\."
                                           r"( Proxy 127\.0\.0\.\d+:\d+ (nicht erreichbar|antwortet nicht)\.)*\n$")
                    for proxy in proxies:
                        self.assertLessEqual(told.count(proxy.label), 1, trace)
                self.assertGreaterEqual(len(self.clients(slow)), count)

    def test_ipv6_proxies(self):
        server = self.many()
        http, socks = self.start("tinyproxy", host="::1"), self.start("microsocks", host="::1")
        self.assertEqual(http.url(), f"http://[::1]:{http.port}")
        done = self.suggest(server, proxy_options(http.url(), socks.url(), socks.url("socks5h")), MANY_IN)
        self.assertEqual((done.stdout, done.stderr), (MANY_OUT, b""))
        # Without a bound address the proxies come from 127.0.0.1.
        self.assertEqual(self.clients(server), ["127.0.0.1"] * len(MANY))
        dead = self.proxies.dead("::1")
        done = self.suggest(server, ["--proxy", dead.url()], MANY_IN, expect=1)
        self.assertEqual(done.stderr.decode("utf-8"),
                         f"tarnel-cli: Proxy [::1]:{dead.port} nicht erreichbar. Bitte die Proxy-Einstellungen prüfen.\n")

    def test_only_dead_proxies_end_the_run_after_the_first_requests(self):
        server = self.many()
        first, second = self.proxies.dead(), self.proxies.dead()
        done = self.suggest(server, ["--proxy", first.url()], MANY_IN, expect=1)
        self.assertEqual(done.stdout, b"")
        self.assertEqual(done.stderr.decode("utf-8"),
                         f"tarnel-cli: Proxy {first.label} nicht erreichbar. Bitte die Proxy-Einstellungen prüfen.\n")
        # Of a list, each proxy is named once.
        done = self.suggest(server, proxy_options(first.url(), second.url("socks5")), MANY_IN, expect=1)
        self.assertEqual(done.stdout, b"")
        told = done.stderr.decode("utf-8")
        self.assertTrue(told.startswith("tarnel-cli: Proxy "), told)
        self.assertEqual(told.count("Bitte die Proxy-Einstellungen prüfen."), 1, told)
        for proxy in (first, second):
            self.assertEqual(told.count(f"Proxy {proxy.label} nicht erreichbar"), 1, told)
        self.assertEqual(self.clients(server), [])

    def test_the_option_replaces_a_broken_proxy_entry(self):
        server = self.server(ANSWERS)
        http = self.start("tinyproxy")
        self.write_settings("Proxy=List")
        done = self.suggest(server, ["--proxy", http.url()], KEYWORDS.encode())
        self.assertEqual(done.stdout, ROWS_OUT)
        self.assertIn("tarnel.ini, Zeile 2: Proxy=List ist weder none noch system noch list;",
                      done.stderr.decode("utf-8"))
        self.assertEqual(self.clients(server), [http.host] * 3)

    def test_a_proxy_that_asks_for_a_name_and_password(self):
        server = self.server(ANSWERS)
        http = self.start("tinyproxy", auth=("tarnel", "geheim"))
        socks = self.start("microsocks", auth=("tarnel", "geheim"))
        for proxy in (http, socks):
            with self.subTest(proxy.kind):
                done = self.suggest(server, ["--proxy", proxy.url()], KEYWORDS.encode(), expect=1)
                self.assertEqual(done.stdout, b"")
                told = done.stderr.decode("utf-8")
                self.assertIn(f"Proxy {proxy.host} verlangt eine Anmeldung", told)
                self.assertNotIn(proxy.label, told)
                self.assertEqual(self.clients(server), [])
        # In a list the next proxy asks in its place.
        open_one = self.start("microsocks")
        many = self.many()
        done = self.suggest(many, proxy_options(http.url(), open_one.url()), MANY_IN, expect=1)
        self.assertEqual(done.stdout, MANY_OUT)
        self.assertEqual(done.stderr.decode("utf-8"), f"tarnel-cli: Proxy {http.host} verlangt eine Anmeldung.\n")
        self.assertEqual(self.clients(many), [open_one.host] * len(MANY))

    def test_bad_proxies_and_history_with_one_are_usage_errors(self):
        server = self.server({}, wildcard=google_answer(["x"]))
        allowed = "Erlaubt sind http://HOST:PORT, socks5://HOST:PORT und socks5h://HOST:PORT."
        for args, message in (
                (["suggest", "--proxy", "ftp://x:1"], f'--proxy: "ftp://x:1" ist kein Proxy. {allowed}'),
                (["suggest", "--proxy", "127.0.0.2:8888"], f'--proxy: "127.0.0.2:8888" ist kein Proxy. {allowed}'),
                (["suggest", "--proxy", "http://u:p@h:1"], '--proxy: "http://u:p@h:1" enthält Zugangsdaten. Sie werden '
                 'nicht gespeichert; bitte den Proxy ohne Name und Kennwort angeben.'),
                (["suggest", "--proxy", "http://h:0"], '--proxy: "http://h:0" nennt keinen Port von 1 bis 65535.'),
                (["suggest", "--proxy", "socks5://h:65536"],
                 '--proxy: "socks5://h:65536" nennt keinen Port von 1 bis 65535.'),
                (["suggest", "--proxy", "http://h"], '--proxy: "http://h" nennt keinen Port von 1 bis 65535.'),
                (["suggest", "--proxy", "http://:8080"], '--proxy: "http://:8080" nennt keinen gültigen Host.'),
                # A good one before does not let a bad one through.
                (["suggest", "--proxy", "http://127.0.0.2:8888", "--proxy", "socks5h://h:0"],
                 '--proxy: "socks5h://h:0" nennt keinen Port von 1 bis 65535.'),
                (["questions", "--proxy", "https://h:1"], f'--proxy: "https://h:1" ist kein Proxy. {allowed}'),
                (["history", "--project", "p", "--proxy", "http://127.0.0.2:8888"],
                 "--proxy gilt nur für suggest und questions.")):
            with self.subTest(args):
                if args[0] == "suggest":
                    args = args + ["--google-host", server.address]
                done = self.cli(args, b"kaffee\n", expect=2)
                self.assertEqual(done.stdout, b"")
                self.assertIn(message, done.stderr.decode("utf-8"))
        self.assertEqual(server.targets(), [])
        self.assertEqual(os.listdir(self.app_dir), [])

    def test_questions_go_through_the_proxy_too(self):
        feed = CannedServer(FEED_SERVER)
        self.servers.append(feed)
        args = ["questions", "--feed-host", f"127.0.0.1:{feed.port}", "--feed-scheme", "http", "--format", "csv"]
        keywords = b"hund\nkatze\n"
        direct = self.cli(args, keywords)
        self.assertEqual(self.clients(feed), ["127.0.0.1"] * 2)
        for proxy in (self.start("tinyproxy"), self.start("microsocks")):
            with self.subTest(proxy.kind):
                done = self.cli(args + ["--proxy", proxy.url()], keywords)
                self.assertEqual((done.stdout, done.stderr), (direct.stdout, b""))
                self.assertEqual(self.clients(feed), [proxy.host] * 2)
        dead = self.proxies.dead()
        done = self.cli(args + ["--proxy", dead.url()], keywords, expect=1)
        self.assertIn(f"Proxy {dead.label} nicht erreichbar", done.stderr.decode("utf-8"))
        self.assertEqual(self.clients(feed), [])

    def test_the_environments_proxy_only_with_the_setting_system(self):
        server = self.server(ANSWERS)
        http = self.start("tinyproxy")
        named = {name: http.url() for name in ("http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                               "all_proxy", "ALL_PROXY")}
        named.update(no_proxy="", NO_PROXY="")
        unset = {name: "" for name in named}
        for case, settings, env, through in (("no setting", (), named, "127.0.0.1"),
                                             ("none", ("Proxy=none",), named, "127.0.0.1"),
                                             ("system", ("Proxy=system",), named, http.host),
                                             ("system, no_proxy", ("Proxy=system",), dict(named, no_proxy="127.0.0.1"),
                                              "127.0.0.1"),
                                             ("system, no_proxy network", ("Proxy=system",),
                                              dict(named, no_proxy="127.0.0.0/8"), "127.0.0.1"),
                                             ("system, no_proxy other networks", ("Proxy=system",),
                                              dict(named, no_proxy="10.0.0.0/8, ::1/128"), http.host),
                                             ("system, no variables", ("Proxy=system",), unset, "127.0.0.1")):
            with self.subTest(case):
                if settings:
                    self.write_settings(*settings)
                elif os.path.exists(self.path("tarnel.ini")):
                    os.remove(self.path("tarnel.ini"))
                done = self.suggest(server, [], b"kaffee\n", env=env)
                self.assertEqual((done.stdout, done.stderr), (b"kaffee kaufen\na,b &quot;c&quot;\n=SUMME(1)\n", b""))
                self.assertEqual(self.clients(server), [through])

    def test_the_list_of_the_settings_file_unless_the_option_replaces_it(self):
        server = self.many()
        http, socks, other = self.start("tinyproxy"), self.start("microsocks"), self.start("microsocks")
        # QSettings keeps the list's lines in one value, joined by the escape \n.
        listed = f"ProxyList={http.url()}\\n{socks.url()}"
        for settings, args, through in ((("Proxy=list", listed), [], [http.host, socks.host]),
                                        (("Proxy=list", listed), ["--proxy", other.url()], [other.host]),
                                        (("Proxy=system", listed), ["--proxy", other.url()], [other.host]),
                                        (("Proxy=none", listed), [], ["127.0.0.1"])):
            with self.subTest(settings=settings, args=args):
                self.write_settings(*settings)
                done = self.suggest(server, args, MANY_IN)
                self.assertEqual((done.stdout, done.stderr), (MANY_OUT, b""))
                self.assertEqual(sorted(set(self.clients(server))), through)


def take_programs(args):
    """The paths after --cli and --driver (absolute; None when missing) and the other
    arguments, which go to unittest."""
    programs = {"--cli": None, "--driver": None}
    args = list(args)
    for name in programs:
        if name in args:
            i = args.index(name)
            programs[name] = os.path.abspath(args[i + 1])
            del args[i:i + 2]
    return programs["--cli"], programs["--driver"], args


def run_with_programs(script):
    """Runs the tests of the script that was started (a module), once --cli and --driver
    name the programs, which go into its CLI and DRIVER. Without them, prints its doc."""
    cli, driver, args = take_programs(sys.argv[1:])
    if not cli or not driver:
        print(script.__doc__, file=sys.stderr)
        return 2
    script.CLI, script.DRIVER = cli, driver
    program = unittest.main(module=script, argv=[sys.argv[0]] + args, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(run_with_programs(sys.modules[__name__]))
