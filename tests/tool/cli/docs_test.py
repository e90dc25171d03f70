#!/usr/bin/env python3
"""The manual page and the bash completion against what `veltrane` itself
says: every command and every option that `veltrane --help` and
`veltrane COMMAND --help` print is described in the command's section of the
manual page and offered by the completion for that command (which offers
nothing else), every exit status and project-file key is in the manual, its
header names the tool's version, and the completion offers the words the
option accepts.

    docs_test.py VELTRANE MANUAL_PAGE COMPLETION
"""
import os
import re
import subprocess
import sys
import tempfile

tool, manual_path, completion_path = (os.path.abspath(p) for p in sys.argv[1:4])
failures = []


def fail(message):
    failures.append(message)


def run(*args):
    done = subprocess.run([tool, *args], capture_output=True, text=True)
    return done.returncode, done.stdout, done.stderr


def help_of(*command):
    status, out, err = run(*command, "--help")
    if status != 0:
        sys.exit(f"veltrane {' '.join(command)} --help exited {status}: {err}")
    return out


OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z0-9-]*|-[a-zA-Z])(?![\w-])")


def options_of(help_text):
    """The options a help text offers: those of its usage lines and of the
    lines that describe one option (they start with it)."""
    lines = help_text.splitlines()
    found = set()
    in_usage = False
    for line in lines:
        if line.startswith("Usage:"):
            in_usage = True
        elif not line.strip():
            in_usage = False
        if in_usage or re.match(r"^\s+-", line):
            found.update(OPTION.findall(line))
    return found


# The manual page as plain text, cut into its sections and subsections.
def plain(roff):
    text = roff.replace("\\-", "-").replace("\\e", "\\")
    return re.sub(r"\\f[BIRP]", "", text)


manual = plain(open(manual_path, encoding="utf-8").read())
sections = {}
title = None
for line in manual.splitlines():
    heading = re.match(r'^\.S[HS]\s+"?([^"]*)"?\s*$', line)
    if heading:
        title = heading.group(1)
        sections[title] = ""
    elif title is not None:
        sections[title] += line + "\n"


def section(name):
    if name not in sections:
        fail(f"the manual page has no section \"{name}\"")
        return ""
    return sections[name]


def completion(*words):
    """What the completion offers for the command line `veltrane WORDS`,
    the cursor on the last word."""
    script = (
        f"source {completion_path!r} || exit 2\n"
        'COMP_WORDS=(veltrane "$@"); COMP_CWORD=$#\n'
        '_veltrane; printf "%s\\n" "${COMPREPLY[@]}"\n'
    )
    done = subprocess.run(["bash", "-c", script, "bash", *words], capture_output=True,
                          text=True, cwd=completion_cwd)
    if done.returncode != 0:
        fail(f"completion of {words} failed: {done.stderr}")
    return set(filter(None, done.stdout.splitlines()))


completion_cwd = tempfile.mkdtemp(prefix="veltrane-docs-")
os.mkdir(os.path.join(completion_cwd, "out"))
open(os.path.join(completion_cwd, "Sea.World.exe"), "w").close()

main_help = help_of()
commands = re.findall(r"^  ([a-z]+)\s{2,}", main_help.split("Commands:")[1].split("\n\n")[0],
                      re.M)
if not commands:
    sys.exit("veltrane --help lists no commands")

# The options of the command line without a command.
main_options = options_of(main_help.split("Options:")[1])
for option in sorted(main_options):
    if not re.search(rf"(?<![\w-]){re.escape(option)}(?![\w-])",
                     section("Options without a command")):
        fail(f"the manual page does not describe veltrane {option}")
offered = completion("")
for word in sorted(set(commands) | main_options):
    if word not in offered:
        fail(f"the completion does not offer \"{word}\" as the first word")

for command in commands:
    options = options_of(help_of(command))
    text = section(command)
    for option in sorted(options):
        if not re.search(rf"(?<![\w-]){re.escape(option)}(?![\w-])", text):
            fail(f"the manual page's section {command} does not describe {option}")
    offered = completion(command, "-")
    for option in sorted(options - offered):
        fail(f"the completion of veltrane {command} does not offer {option}")
    for option in sorted(offered - options):
        fail(f"the completion of veltrane {command} offers {option}, which it does not take")

# Exit status: every code the main help names.
codes = re.findall(r"(?:^|[ ,])(\d) [a-z]", main_help.split("Exit status:")[1])
if len(codes) < 2:
    fail("veltrane --help names no exit codes")
for code in codes:
    if not re.search(rf"^\.TP\n\.B {code}\n", section("EXIT STATUS"), re.M):
        fail(f"the manual page's EXIT STATUS does not describe {code}")

# Project files: every key that pack's help names.
keys_text = help_of("pack").split("Keys:")[1].split(". ")[0]
keys_text = re.sub(r"\([^)]*\)", "", keys_text)
keys = [k.strip() for k in re.split(r",| and ", keys_text) if k.strip()]
if len(keys) < 5:
    fail(f"could not read the project file's keys from pack --help: {keys}")
for key in keys:
    if not re.search(rf"^\.B {re.escape(key)}$", section("PROJECT FILES"), re.M):
        fail(f"the manual page's PROJECT FILES does not describe the key {key}")

# The manual page's header names the version the tool reports.
_, version, _ = run("--version")
version = version.splitlines()[0] if version else ""
title = re.search(r'^\.TH \S+ 1 "[^"]*" "([^"]*)"', manual, re.M)
if not title or title.group(1) != version.strip():
    fail(f"the manual page's header names {title.group(1) if title else 'no version'}, "
         f"the tool says {version.strip()}")

# Values: the words offered are the words the tool takes.
value_cases = [
    # words on the command line, cursor on the last   what must be offered
    (("pack", "--level", ""), {str(n) for n in range(1, 10)}),
    (("pack", "--level", "=", ""), {str(n) for n in range(1, 10)}),
    (("pack", "--level", "="), {str(n) for n in range(1, 10)}),
    (("pack", "--slideshow", "--order", ""), {"packed", "shuffled"}),
    (("pack", "--slideshow", "--order", "s"), {"shuffled"}),
    (("pack", "--slideshow", "--fit", ""), {"fit", "fill", "centre"}),
    (("pack", "--slideshow", "--transition", ""), {"fade", "cut", "slide", "wipe"}),
    (("extract", "-d", ""), {"out"}),
    (("extract", "--dir", "="), {"out"}),
    (("pack", "--name", ""), set()),
    (("extract", "-e", ""), set()),
    (("list", ""), {"out", "Sea.World.exe"}),
    (("p",), {"pack"}),
    (("help", "e"), {"extract"}),
]
for words, expected in value_cases:
    offered = completion(*words)
    if offered != expected:
        fail(f"completion of veltrane {' '.join(words)}: {sorted(offered)}, "
             f"expected {sorted(expected)}")
for option in ("--order", "--fit", "--transition"):
    for word in completion("pack", "--slideshow", option, ""):
        status, _, err = run("pack", "--slideshow", option, word)
        if f"{option} must be" in err:
            fail(f"the completion offers {option} {word}, which pack refuses: {err.strip()}")

for message in dict.fromkeys(failures):
    print(f"docs: {message}", file=sys.stderr)
sys.exit(1 if failures else 0)
