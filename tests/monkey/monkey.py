#!/usr/bin/env python3
"""Random X input for the editor, from a seed, for a bounded time.

Run under an X server (xvfb-run). The editor runs in a scratch folder that is
also its HOME, so its settings and any file a dialog writes stay there. Every
few seconds a watchdog checks that the editor lives, that its window is still
there and that it answers: `help use` typed into the console must show up in
the console's text, read back through the clipboard. A crash, a sanitizer
report or a lost answer fails, printing the seed and the last events;
`--seed N` replays the same stream.
"""
import argparse
import collections
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

LINES = ['help use', 'list', 'use "cf-builder"', 'use "rain-erode"', 'use "ridge-erode"', 'apply',
         'set "num-iterations" = 3', 'set "num-iterations" = 200', 'getmousepoint "start-x", "start-y"',
         'refreshbmpview', 'release', 'help', 'help apply', 'undo', 'use "nothing"', 'set', 'apply apply']
KEYS = ['Escape', 'shift+Escape', 'ctrl+z', 'ctrl+shift+z', 'ctrl+a', 'Return', 'BackSpace', 'ctrl+v',
        'shift+Insert', 'ctrl+s', 'ctrl+shift+s', 'ctrl+o', 'ctrl+n', 'ctrl+c', 'Tab', 'Home', 'End', 'Up',
        'Down', 'Left', 'Right', 'shift+Home', 'Delete', 'ctrl+plus', 'ctrl+minus', 'ctrl+0', 'space', 'F1']
# No slash or tilde: a dialog given typed text never leaves the scratch folder.
GARBAGE = 'abcxyz0123456789 "\',.=-_+*()[]{}<>;:!?@#$%^&|\\'


def x(*args, check=False, timeout=20, inp=None):
    try:
        done = subprocess.run(args, input=inp, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    if check and done.returncode != 0:
        return None
    return done.stdout


def pick(fraction, weights):
    """The index that `fraction` (0 to 1) falls on when the weights share the range."""
    point = fraction * sum(weights)
    for index, weight in enumerate(weights):
        if point < weight:
            return index
        point -= weight
    return len(weights) - 1


class Monkey:
    def __init__(self, editor, seed, scratch):
        self.rng = random.Random(seed)
        self.seed = seed
        self.scratch = scratch
        self.events = collections.deque(maxlen=60)
        self.log_path = os.path.join(scratch, 'editor.log')
        env = dict(os.environ, HOME=scratch, XDG_CONFIG_HOME=os.path.join(scratch, '.config'),
                   XDG_DATA_HOME=os.path.join(scratch, '.local'))
        env.pop('QT_QPA_PLATFORM', None)
        self.log = open(self.log_path, 'w')
        self.editor = subprocess.Popen([editor], cwd=scratch, env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def note(self, event):
        self.events.append(event)

    def windows(self):
        out = x('xdotool', 'search', '--onlyvisible', '--pid', str(self.editor.pid), '--name', '.*')
        return [w for w in (out or '').split()]

    def geometry(self, window):
        out = x('xdotool', 'getwindowgeometry', '--shell', window, check=True)
        if not out:
            return None
        values = dict(line.split('=', 1) for line in out.split() if '=' in line)
        return int(values['X']), int(values['Y']), int(values['WIDTH']), int(values['HEIGHT'])

    def editor_window(self):
        out = x('xdotool', 'search', '--onlyvisible', '--pid', str(self.editor.pid), '--name', 'vellacor$')
        found = (out or '').split()
        return found[0] if found else None

    def point_at(self, window, fx, fy):
        g = self.geometry(window)
        if not g:
            return None
        px, py = g[0] + int(g[2] * fx), g[1] + int(g[3] * fy)
        x('xdotool', 'mousemove', str(px), str(py))
        return px, py

    def click_in(self, window, fx, fy, button=1, repeat=1):
        at = self.point_at(window, fx, fy)
        if at:
            self.note(f'click button {button} x{repeat} at {at[0]},{at[1]} in {window}')
            x('xdotool', 'click', '--repeat', str(repeat), '--delay', '60', str(button))

    def console_spot(self):
        # The console is the upper part of the editor window, below the menu bar.
        return self.rng.uniform(0.1, 0.9), self.rng.uniform(0.08, 0.2)

    def random_event(self):
        # Every event draws the same numbers whatever it turns out to be, so a
        # seed gives the same stream even where the windows open differ.
        r = [self.rng.random() for _ in range(8)]
        text_rng = random.Random(self.rng.getrandbits(32))
        kind = ['click', 'double', 'middle', 'right', 'key', 'line', 'garbage', 'clipboard', 'series',
                'drag'][pick(r[0], [14, 10, 3, 3, 20, 14, 5, 5, 2, 3])]
        wins = self.windows()
        if not wins:
            return
        win = wins[int(r[1] * len(wins))]
        if kind in ('click', 'double', 'middle', 'right', 'series'):
            button = {'middle': 2, 'right': 3}.get(kind, 1)
            repeat = {'double': 2, 'series': 3 + int(r[4] * 10)}.get(kind, 1)
            self.click_in(win, r[2], r[3], button, repeat)
        elif kind == 'drag':
            g = self.geometry(win)
            if g:
                a = (g[0] + int(r[2] * g[2]), g[1] + int(r[3] * g[3]))
                b = (g[0] + int(r[4] * g[2]), g[1] + int(r[5] * g[3]))
                self.note(f'drag {a} to {b}')
                x('xdotool', 'mousemove', *map(str, a), 'mousedown', '1', 'mousemove', *map(str, b), 'mouseup', '1')
        elif kind == 'key':
            key = KEYS[int(r[2] * len(KEYS))]
            self.note(f'key {key}')
            x('xdotool', 'key', '--clearmodifiers', key)
        elif kind == 'line':
            line = LINES[int(r[2] * len(LINES))]
            self.note(f'type {line!r} + Return')
            x('xdotool', 'type', '--delay', '5', line)
            x('xdotool', 'key', 'Return')
        elif kind == 'garbage':
            text = ''.join(text_rng.choice(GARBAGE) for _ in range(1 + int(r[2] * 30)))
            self.note(f'type {text!r}')
            x('xdotool', 'type', '--delay', '5', text)
        elif kind == 'clipboard':
            if r[2] < 0.4:
                self.note('clipboard emptied')
                x('xclip', '-selection', 'clipboard', '-i', '/dev/null', timeout=5)
            else:
                text = LINES[int(r[3] * len(LINES))] + ('\n' + LINES[int(r[4] * len(LINES))] if r[5] < 0.5 else '')
                self.note(f'clipboard {text!r}')
                x('xclip', '-selection', 'clipboard', '-i', inp=text, timeout=5)

    def sanitizer_report(self):
        with open(self.log_path, errors='replace') as f:
            text = f.read()
        for mark in ('ERROR: AddressSanitizer', 'ERROR: LeakSanitizer', 'runtime error:', 'WARNING: ThreadSanitizer'):
            if mark in text:
                return text[text.index(mark) - 200 if text.index(mark) > 200 else 0:][:6000]
        return None

    def close_extra_windows(self):
        # Dialogs and menus the stream opened: each gets the focus and an Esc.
        keep = {self.editor_window()}
        for window in self.windows():
            name = (x('xdotool', 'getwindowname', window) or '').strip()
            if window in keep or name in ('', 'status-window'):
                continue
            x('xdotool', 'windowfocus', '--sync', window, 'key', 'Escape', timeout=5)
            time.sleep(0.2)

    def answers(self, deadline):
        """`help use` typed into the console comes back in its text."""
        self.close_extra_windows()
        win = self.editor_window()
        if not win:
            return 'the editor window is gone'
        x('xdotool', 'key', 'shift+Escape')
        x('xclip', '-selection', 'clipboard', '-i', '/dev/null', timeout=5)
        self.click_in(win, 0.5, 0.12)
        # Whatever the stream left on the prompt line goes first.
        x('xdotool', 'key', 'End', 'ctrl+a', 'BackSpace')
        x('xdotool', 'type', '--delay', '5', 'help use')
        x('xdotool', 'key', 'Return')
        text = ''
        while time.monotonic() < deadline:
            time.sleep(1)
            self.close_extra_windows()
            self.point_at(win, 0.5, 0.12)
            x('xdotool', 'click', '1', 'key', 'ctrl+a', 'ctrl+c')
            text = x('xclip', '-selection', 'clipboard', '-o', timeout=5) or ''
            if 'use selects an object' in text and 'command: ' in text:
                return None
            x('xdotool', 'key', 'shift+Escape')
        windows = ', '.join(f'{w} {x("xdotool", "getwindowname", w).strip()!r}' for w in self.windows())
        return f'no answer to "help use"; windows: {windows}; the console ends: {text[-300:]!r}'

    def fail(self, why):
        print(f'monkey: FAILED with seed {self.seed}: {why}', file=sys.stderr)
        print('monkey: last events:', file=sys.stderr)
        for event in self.events:
            print('  ' + event, file=sys.stderr)
        report = self.sanitizer_report()
        if report:
            print(report, file=sys.stderr)
        return 1

    def run(self, seconds, check_every, answer_within):
        start = time.monotonic()
        while not self.editor_window():
            if self.editor.poll() is not None or time.monotonic() - start > 120:
                return self.fail('the editor did not come up')
            time.sleep(0.5)
        sent = 0
        next_check = time.monotonic() + check_every
        end = start + seconds
        while time.monotonic() < end:
            self.random_event()
            sent += 1
            time.sleep(0.05 * self.rng.random())
            if self.editor.poll() is not None:
                return self.fail(f'the editor ended with {self.editor.returncode}')
            if self.sanitizer_report():
                return self.fail('a sanitizer report')
            if time.monotonic() >= next_check:
                self.note('watchdog: help use')
                why = self.answers(time.monotonic() + answer_within)
                if why:
                    return self.fail(why)
                next_check = time.monotonic() + check_every
        self.editor.terminate()
        try:
            self.editor.wait(60)
        except subprocess.TimeoutExpired:
            self.editor.kill()
            return self.fail('the editor did not end on SIGTERM')
        if self.sanitizer_report():
            return self.fail('a sanitizer report at exit')
        print(f'monkey: seed {self.seed}: {sent} events in {seconds} s, clean')
        return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--editor', required=True)
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--seconds', type=float, default=60)
    parser.add_argument('--check-every', type=float, default=8)
    parser.add_argument('--answer-within', type=float, default=90)
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix='vellacor-monkey-')
    try:
        monkey = Monkey(os.path.abspath(args.editor), args.seed, scratch)
        return monkey.run(args.seconds, args.check_every, args.answer_within)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
