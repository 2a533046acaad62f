"""vellacor from Python: the terrain, its tools and its files, as vellacor-cli has them.

    import vellacor
    t = vellacor.Terrain(seed=7)
    t.run("rain-erode", num_iterations=40)
    t.heights[0, 0] += 1.0       # the terrain's own heights, no copy
    t.save("valley.hm")

The same lines with the same seed give the same bytes as vellacor-cli. The
working set is one per process: a new Terrain retires the one before.
"""

import math
import os
import signal
import threading
import warnings
import weakref

from . import _core

__all__ = ["Terrain", "Error", "RetiredError", "set_threads"]


class Error(RuntimeError):
    """A line or file action that failed, with the program's message.

    `output` holds what the engine printed up to the failure."""

    def __init__(self, message, output=""):
        super().__init__(message)
        self.output = output


class RetiredError(Error):
    """The Terrain was retired: a newer Terrain holds the process's working set."""


def set_threads(threads):
    """How many threads the engine's parallel work may use (0: every core), as vellacor-cli's --threads.

    Results never depend on it."""
    _core.set_threads(int(threads))


# The Terrain whose working set is alive, weakly: dropping it frees the set.
_current = None


def _sides(size):
    if isinstance(size, int) and not isinstance(size, bool):
        sides = (size, size)
    elif isinstance(size, tuple) and len(size) == 2 and all(isinstance(s, int) for s in size):
        sides = size
    else:
        sides = None
    if sides is None or not all(
        _core.smallest_side <= s <= _core.largest_side and s & (s - 1) == 0 for s in sides
    ):
        raise ValueError(
            f"size needs N or (WIDTH, HEIGHT), each a power of two from {_core.smallest_side} "
            f"to {_core.largest_side}, not {size!r}"
        )
    return sides


def _quoted(text, what):
    text = os.fspath(text)
    if '"' in text or "\n" in text:
        raise ValueError(f"{what} {text!r} holds a quotation mark or line feed, which a terrainscript line cannot")
    return f'"{text}"'


def _literal(value, kind, tool, name):
    """`value` as an assignment writes it for a property of type `kind` ('' when unknown)."""
    where = f'property "{name}" of "{tool}"'
    if isinstance(value, bool):
        if kind not in ("", "boolean"):
            raise TypeError(f"{where} is a {kind}, not a boolean")
        return "yes" if value else "no"
    if isinstance(value, str):
        if kind not in ("", "string"):
            raise TypeError(f"{where} is a {kind}, not a string")
        return _quoted(value, "the value")
    if not isinstance(value, (int, float)):
        raise TypeError(f"{where} takes a number, a string or a boolean, not {type(value).__name__}")
    if isinstance(value, float) and not math.isfinite(value):
        raise ValueError(f"{where} needs a finite number, not {value!r}")
    if kind == "integer" or (kind == "" and isinstance(value, int)):
        if isinstance(value, float) and not value.is_integer():
            raise TypeError(f"{where} is an integer, not {value!r}")
        return str(int(value))
    if kind in ("", "float"):
        return _core.float_literal(float(value))
    raise TypeError(f"{where} is a {kind}, not a number")


def _catches_sigint():
    # Ctrl+C reaches the main thread, and only while Python's own handler is in place.
    return (
        threading.current_thread() is threading.main_thread()
        and signal.getsignal(signal.SIGINT) is signal.default_int_handler
    )


class Terrain:
    """The process's working set, made anew: flat at 100.0, `size` N or (WIDTH, HEIGHT),
    `seed` as vellacor-cli's --seed (None: the C library's initial state, the tools seeding
    from the clock). Making it retires the Terrain before, whose later use raises RetiredError."""

    def __init__(self, size=1024, seed=None):
        global _current
        width, height = _sides(size)
        if seed is not None and not (isinstance(seed, int) and 0 <= seed <= 0xFFFFFFFF):
            raise ValueError(f"seed needs a whole number from 0 to 4294967295, not {seed!r}")
        previous = _current() if _current is not None else None
        if previous is not None:
            previous._retire()
        self._workspace = _core.Workspace(width, height, seed)
        _current = weakref.ref(self)

    def _retire(self):
        workspace, self._workspace = self._workspace, None
        if workspace is not None:
            workspace.close()

    def _live(self):
        if self._workspace is None:
            raise RetiredError(
                "this Terrain was retired: a newer vellacor.Terrain holds the process's one working set"
            )
        return self._workspace

    def execute(self, line):
        """Runs a terrainscript line (or several, one a line) and returns what the engine printed.

        A line that fails raises Error with the program's message and stops the rest."""
        output, failures, notes, failed, interrupted, cancelled = self._live().execute(
            line.split("\n"), _catches_sigint()
        )
        for note in notes:
            warnings.warn(note, stacklevel=3)
        if interrupted:
            raise KeyboardInterrupt(f"{cancelled} cancelled; the terrain is as it was" if cancelled else "")
        if failed:
            raise Error("\n".join(failures) or output.strip(), output)
        return output

    def run(self, tool, **properties):
        """Selects `tool`, sets the properties given (Python names with _ for -), applies it,
        and returns what the engine printed."""
        lines = [f"use {_quoted(tool, 'the tool')}"]
        for name, value in properties.items():
            name = name.replace("_", "-")
            kind = self._live().property_type(tool, name)
            lines.append(f"set {_quoted(name, 'the property')} = {_literal(value, kind, tool, name)}")
        lines.append("apply")
        return self.execute("\n".join(lines))

    @property
    def heights(self):
        """The heights as a float32 (height, width) array over the terrain's own memory.

        Writing into it changes the terrain: the next shade and save see it. It stays the
        terrain's while the terrain's size does; after an open or import of another size it
        keeps the old heights, and t.heights gives the new ones."""
        return self._live().heights()

    def shade(self):
        """The shaded terrain as a uint8 (height, width, 3) RGB array: the pixels of vellacor-cli's --png."""
        return self._live().shade()

    def save(self, path):
        """Writes the heightmap file, as the save command does."""
        return self.execute(f"save {_quoted(path, 'the path')}")

    def open(self, path):
        """Reads a heightmap file into the terrain, as the open command does."""
        return self.execute(f"open {_quoted(path, 'the path')}")

    def import_(self, path, range=None):
        """Reads another program's heightmap (.png, .r16, .r32, .pgm, .exr, .tif), as the import
        command does; `range` (LO, HI) maps 16-bit samples onto LO...HI."""
        line = f"import {_quoted(path, 'the path')}"
        if range is not None:
            lowest, highest = (float(v) for v in range)
            line += f" range {lowest!r},{highest!r}"
        return self.execute(line)

    def export(self, path, **options):
        """Writes the terrain for another program by the file's extension, shaped as vellacor-cli's
        --export options say (export_size=1025, flip_y=True, tiles=(2, 2), normal_map="n.png"...),
        and returns the (lowest, highest) heights it mapped."""
        # (keyword, value as the option's text); None for a flag that is set.
        keywords = []
        for name, value in options.items():
            if value is True:
                keywords.append((name, None))
            elif value is False or value is None:
                continue
            elif isinstance(value, tuple) and len(value) == 2:
                keywords.append((name, f"{value[0]}x{value[1]}"))
            elif isinstance(value, list):
                keywords += [(name, str(item)) for item in value]
            elif isinstance(value, float):
                keywords.append((name, repr(value)))
            else:
                keywords.append((name, str(os.fspath(value) if isinstance(value, os.PathLike) else value)))
        error, lowest, highest = self._live().export(os.fspath(path), keywords)
        if error:
            raise Error(error)
        return lowest, highest
