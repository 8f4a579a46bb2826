#!/usr/bin/env python3
"""Runs docs/tutorial.md as written: every line '    $ COMMAND' is run in order by one bash shell,
in a fresh folder that holds a link to the build tree as build/ (the tutorial's commands start
from the folder that holds build/), and the lines '    > TEXT' that follow a command must be
exactly what it prints on standard output.

    tutorial_test.py TUTORIAL BUILD_DIR
"""
import pathlib
import subprocess
import sys
import tempfile


def steps(tutorial):
    out = []
    for line in pathlib.Path(tutorial).read_text(encoding='utf-8').splitlines():
        if line.startswith('    $ '):
            out.append([line[6:], []])
        elif line.startswith('    > '):
            if not out:
                sys.exit('tutorial: expected output before any command: ' + line)
            out[-1][1].append(line[6:])
    return out


def main():
    tutorial, build = sys.argv[1], pathlib.Path(sys.argv[2]).resolve()
    if not (build / 'sample-game').is_dir() or not (build / 'bin').is_dir():
        print('tutorial: no sample game or build/bin in %s: skipped' % build)
        sys.exit(77)
    commands = steps(tutorial)
    if not commands:
        sys.exit('tutorial: no commands found')
    with tempfile.TemporaryDirectory(prefix='pendulum-tutorial-') as tmp:
        work = pathlib.Path(tmp)
        (work / 'build').symlink_to(build)
        script = ['set -euo pipefail']
        for i, (command, _) in enumerate(commands):
            script.append('echo "step %d: %s" >&2' % (i, command.replace('"', '\\"').replace('$', '\\$')))
            script.append('{ %s\n} > .out%d' % (command, i))
        run = subprocess.run(['bash', '-c', '\n'.join(script)], cwd=work, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            tail = '\n'.join(run.stderr.splitlines()[-30:])
            sys.exit('tutorial: a command failed (exit %d):\n%s' % (run.returncode, tail))
        failures = 0
        for i, (command, expected) in enumerate(commands):
            if not expected:
                continue
            actual = (work / ('.out%d' % i)).read_text(encoding='utf-8').splitlines()
            if actual != expected:
                failures += 1
                print('tutorial: "%s" printed:\n  %s\nbut the tutorial shows:\n  %s'
                      % (command, '\n  '.join(actual), '\n  '.join(expected)))
        print('tutorial: %d commands run' % len(commands))
        sys.exit(1 if failures else 0)


main()
