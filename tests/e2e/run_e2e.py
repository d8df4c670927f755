#!/usr/bin/env python3
"""Runs one end-to-end script (*.tae) through tarnel-automation; see README.md."""

import argparse
import difflib
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
from canned_server import CannedServer  # noqa: E402

SERVER_OPTIONS = {
    "google": ["--google-host"],
    "bing": ["--bing-host"],
    "youtube": ["--youtube-host"],
    "amazon": ["--amazon-host"],
    "feed": ["--feed-host"],
}
RUN_TIMEOUT_S = 120


class ScriptError(Exception):
    pass


class Failure(Exception):
    pass


def decode_block_line(text, where):
    """A block line: escapes as in the driver, plus \\xHH for a raw byte; characters
    are written in Windows-1252, the program's file encoding."""
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            try:
                out += c.encode("cp1252")
            except UnicodeEncodeError:
                raise ScriptError(f"{where}: {c!r} has no Windows-1252 byte; write \\xHH")
            i += 1
            continue
        escape = text[i + 1:i + 2]
        simple = {"r": b"\r", "n": b"\n", "t": b"\t", "s": b" ", "\\": b"\\"}
        if escape in simple:
            out += simple[escape]
            i += 2
        elif escape == "x" and re.fullmatch(r"[0-9a-fA-F]{2}", text[i + 2:i + 4]):
            out.append(int(text[i + 2:i + 4], 16))
            i += 4
        elif escape == "u" and re.fullmatch(r"[0-9a-fA-F]{4}", text[i + 2:i + 6]):
            out += chr(int(text[i + 2:i + 6], 16)).encode("cp1252")
            i += 6
        else:
            raise ScriptError(f"{where}: bad escape in block line")
    return bytes(out)


class Run:
    def __init__(self, args, line):
        self.args = args
        self.line = line
        self.commands = []
        self.expected = []  # (script line, text)
        self.exit_status = 0
        self.stderr_parts = []
        self.file_size_limit = None  # bytes, for RLIMIT_FSIZE of the driver


def parse(path):
    """Returns the servers and the steps of a script, in order."""
    servers = []
    steps = []
    block = None  # the step that "|" lines belong to
    run = None
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    for number, raw in enumerate(lines, 1):
        line = raw[:-1] if raw.endswith("\r") else raw
        where = f"{os.path.basename(path)}:{number}"
        if line.startswith("|"):
            if block is None:
                raise ScriptError(f"{where}: '|' line without a block directive before it")
            block["lines"].append((line[1:], where))
            continue
        block = None
        if not line.strip() or line.startswith("#"):
            continue
        if line.startswith("%"):
            words = line[1:].split()
            name, args = words[0], words[1:]
            if name == "server":
                if len(args) != 2 or args[0] not in SERVER_OPTIONS:
                    raise ScriptError(f"{where}: %server google|bing|youtube|amazon|feed FOLDER")
                if steps:
                    raise ScriptError(f"{where}: %server belongs before everything else")
                servers.append((args[0], os.path.join(os.path.dirname(path), args[1])))
            elif name == "run":
                run = Run(args, where)
                steps.append(("run", run))
            elif name == "exit":
                if run is None or len(args) != 1:
                    raise ScriptError(f"{where}: %exit N belongs to a %run")
                run.exit_status = int(args[0])
            elif name == "file-size-limit":
                if run is None or len(args) != 1 or not args[0].isdigit():
                    raise ScriptError(f"{where}: %file-size-limit BYTES belongs to a %run")
                run.file_size_limit = int(args[0])
            elif name == "stderr":
                if run is None:
                    raise ScriptError(f"{where}: %stderr belongs to a %run")
                run.stderr_parts.append(line[len("%stderr"):].strip())
            elif name in ("file", "expect-file"):
                if not args or len(args) > 2 or (len(args) == 2 and args[1] != "noeol"):
                    raise ScriptError(f"{where}: %{name} PATH [noeol]")
                block = {"path": args[0], "noeol": len(args) == 2, "lines": [], "where": where}
                steps.append((name, block))
                run = None
            elif name == "expect-requests":
                if len(args) != 1 or args[0] not in SERVER_OPTIONS:
                    raise ScriptError(f"{where}: %expect-requests google|bing|youtube|amazon|feed")
                block = {"server": args[0], "lines": [], "where": where}
                steps.append((name, block))
                run = None
            elif name in ("expect-no-file", "expect-dir", "mkdir"):
                if len(args) != 1:
                    raise ScriptError(f"{where}: %{name} PATH")
                steps.append((name, {"path": args[0], "where": where}))
                run = None
            else:
                raise ScriptError(f"{where}: unknown directive %{name}")
            continue
        if run is None:
            run = Run([], where)
            steps.append(("run", run))
        if line.startswith(">"):
            run.commands.append(line[2:] if line.startswith("> ") else line[1:])
        else:
            run.expected.append((where, line))
    return servers, steps


def block_bytes(block):
    parts = [decode_block_line(text, where) for text, where in block["lines"]]
    data = b"\r\n".join(parts)
    if parts and not block["noeol"]:
        data += b"\r\n"
    return data


def visible(text):
    return text.replace("\t", "<TAB>")


def limit_file_size(limit):
    """What the child runs before the driver: a file-size limit, with SIGXFSZ at its
    default (subprocess restores it), so a driver that does not ignore it ends."""
    if limit is None:
        return None
    return lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.RLIM_INFINITY))


def execute_run(run, driver, app_dir, servers, server_args):
    def fill(text):
        for name, server in servers.items():
            text = text.replace("{" + name + "}", f"127.0.0.1:{server.port}")
        return text.replace("{dir}", app_dir).replace("<TAB>", "\t").replace("<SP>", " ")

    argv = [driver, "--app-dir", app_dir] + server_args + [fill(a) for a in run.args]
    stdin = "".join(fill(c) + "\n" for c in run.commands).encode("utf-8")
    env = dict(os.environ, LC_ALL="C.UTF-8")
    try:
        done = subprocess.run(argv, input=stdin, capture_output=True, timeout=RUN_TIMEOUT_S, env=env,
                              preexec_fn=limit_file_size(run.file_size_limit))
    except subprocess.TimeoutExpired:
        raise Failure(f"{run.line}: the driver did not end within {RUN_TIMEOUT_S} s")
    out = done.stdout.decode("utf-8", "replace")
    err = done.stderr.decode("utf-8", "replace")
    problems = []
    if done.returncode != run.exit_status:
        problems.append(f"exit status {done.returncode}, expected {run.exit_status}")
    if run.stderr_parts:
        problems += [f"standard error lacks {p!r}" for p in run.stderr_parts if fill(p) not in err]
    elif err:
        problems.append("unexpected output on standard error")
    actual = out.split("\n")
    if actual[-1] == "":
        actual.pop()
    else:
        problems.append("the output does not end with a line break")
    expected = [fill(text) for _, text in run.expected]
    if actual != expected:
        first = next((i for i, (a, e) in enumerate(zip(actual, expected)) if a != e), min(len(actual), len(expected)))
        where = run.expected[first][0] if first < len(run.expected) else "after the last expected line"
        diff = difflib.unified_diff([visible(e) for e in expected], [visible(a) for a in actual],
                                    "expected", "actual", lineterm="")
        problems.append(f"output differs first at {where}:\n" + "\n".join(diff))
    if problems:
        raise Failure(f"{run.line}: run {' '.join(argv)}\n" + "\n".join(problems)
                      + (f"\n--- standard error ---\n{err}" if err else ""))


def execute(steps, driver, app_dir, servers):
    server_args = []
    for name, server in servers.items():
        server_args += SERVER_OPTIONS[name] + [f"127.0.0.1:{server.port}"]
        if name == "feed":
            server_args += ["--feed-scheme", "http"]
        if name == "amazon":
            server_args += ["--amazon-scheme", "http"]
    for kind, step in steps:
        if kind == "run":
            execute_run(step, driver, app_dir, servers, server_args)
            continue
        target = os.path.join(app_dir, step["path"].replace("<SP>", " ")) if "path" in step else None
        if kind == "mkdir":
            os.makedirs(target, exist_ok=True)
        elif kind == "file":
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(block_bytes(step))
        elif kind == "expect-file":
            if not os.path.isfile(target):
                raise Failure(f"{step['where']}: {step['path']} does not exist")
            with open(target, "rb") as f:
                actual = f.read()
            expected = block_bytes(step)
            if actual != expected:
                raise Failure(f"{step['where']}: {step['path']} holds\n  {actual!r}\nexpected\n  {expected!r}")
        elif kind == "expect-dir":
            if not os.path.isdir(target):
                raise Failure(f"{step['where']}: {step['path']} is no folder")
        elif kind == "expect-no-file":
            if os.path.lexists(target):
                raise Failure(f"{step['where']}: {step['path']} exists")
        elif kind == "expect-requests":
            actual = servers[step["server"]].take_requests()
            expected = [text for text, _ in step["lines"]]
            if actual != expected:
                raise Failure(f"{step['where']}: requests to {step['server']}\n  {actual}\nexpected\n  {expected}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--driver", required=True, help="the tarnel-automation executable")
    parser.add_argument("--keep", action="store_true", help="keep the program folder for a look afterwards")
    parser.add_argument("script")
    options = parser.parse_args()

    try:
        server_specs, steps = parse(options.script)
    except (ScriptError, ValueError) as error:
        print(f"script error: {error}", file=sys.stderr)
        return 2
    if not any(kind == "run" for kind, _ in steps):
        print("script error: the script runs nothing", file=sys.stderr)
        return 2

    app_dir = tempfile.mkdtemp(prefix="tarnel-e2e-")
    servers = {}
    try:
        for name, folder in server_specs:
            servers[name] = CannedServer(folder)
        execute(steps, os.path.abspath(options.driver), app_dir, servers)
    except (Failure, ScriptError) as error:
        print(f"FAIL {error}", file=sys.stderr)
        return 1
    finally:
        for server in servers.values():
            server.stop()
        if options.keep:
            print(f"program folder kept: {app_dir}", file=sys.stderr)
        else:
            shutil.rmtree(app_dir, ignore_errors=True)
    print(f"ok {os.path.basename(options.script)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
