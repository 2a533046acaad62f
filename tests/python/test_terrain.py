import os
import signal
import threading
import time

import numpy as np
import pytest
import vellacor
from conftest import cli
from PIL import Image

# A tool run per line group, as a script would give them; properties typed as Python has them.
RUNS = [
    ("cf-builder", {"num_iterations": 300, "ridge_width": 12.0, "ridge_height": 0.15}),
    ("cf-peak-builder", {"num_iterations": 2000, "peak_size": 140.0, "start_x": 420.0, "start_y": 600.0}),
    ("ridge-erode", {"start_x": 80.0, "start_y": 900.0, "end_x": 950.0, "end_y": 120.0, "erosion_depth": 4.0}),
    ("rain-erode", {"num_iterations": 3}),
    ("fractal-builder", {}),
]


def script_of(runs):
    """The lines that Terrain.run gives for `runs`, written as a script for vellacor-cli."""
    lines = []
    for tool, properties in runs:
        lines.append(f'use "{tool}"')
        for name, value in properties.items():
            lines.append(f'set "{name.replace("_", "-")}" = {value!r}')
        lines.append("apply")
    return "\n".join(lines) + "\n"


def test_run_gives_the_bytes_and_transcript_of_the_same_lines_in_vellacor_cli(folder):
    terrain = vellacor.Terrain(seed=11)
    printed = "".join(terrain.run(tool, **properties) for tool, properties in RUNS)
    terrain.save("python.hm")
    terrain.execute('export-image "python.png"')
    shaded = terrain.shade()

    stdout, _ = cli("--quiet", "--seed", 11, "--save", "cli.hm", "--png", "cli.png", script=script_of(RUNS))
    assert printed == stdout
    assert (folder / "python.hm").read_bytes() == (folder / "cli.hm").read_bytes()
    assert (folder / "python.png").read_bytes() == (folder / "cli.png").read_bytes()
    # shade() holds the pixels of that PNG, as Pillow reads them.
    assert shaded.dtype == np.uint8
    assert np.array_equal(shaded, np.asarray(Image.open(folder / "cli.png").convert("RGB")))


def test_heights_are_the_terrains_memory_and_a_write_shows_in_the_next_save_and_shade(folder):
    terrain = vellacor.Terrain(size=(128, 64), seed=3)
    heights = terrain.heights
    assert heights.shape == (64, 128) and heights.dtype == np.float32
    terrain.run("cf-builder", num_iterations=50)
    assert (heights != 100.0).any()  # the run changed the array handed out before it
    assert np.shares_memory(heights, terrain.heights)

    flat = terrain.shade()
    heights[10:20, 30:40] += 25.0
    heights[5, 7] = 42.5
    terrain.save("written.hm")
    terrain.export("written.r32")
    assert not np.array_equal(flat, terrain.shade())

    # The CLI reads the saved file and exports its floats; NumPy reads those.
    cli("--quiet", "--open", "written.hm", "--export", "cli.r32")
    exported = np.fromfile(folder / "cli.r32", dtype="<f4").reshape(64, 128)
    assert np.array_equal(exported, heights)
    assert exported[5, 7] == 42.5
    assert (folder / "written.r32").read_bytes() == (folder / "cli.r32").read_bytes()


def test_an_open_of_the_same_size_changes_the_array_and_one_of_another_size_leaves_it_the_old_heights(folder):
    cli("--quiet", "--seed", 5, "--size", 128, "--save", "big.hm", script='use "cf-builder"\napply\n')
    cli("--quiet", "--seed", 6, "--size", 64, "--save", "small.hm", script='use "cf-builder"\napply\n')
    terrain = vellacor.Terrain(size=64)
    heights = terrain.heights
    terrain.open("small.hm")
    assert heights[0, 0] != 100.0 and np.array_equal(heights, terrain.heights)
    kept = heights.copy()

    terrain.open("big.hm")
    assert terrain.heights.shape == (128, 128)
    assert np.array_equal(heights, kept)  # still readable: the old storage stayed with the array
    terrain.execute("undo")
    assert np.array_equal(terrain.heights, kept)


@pytest.mark.parametrize(
    "call, line",
    [
        (lambda t: t.run("no-such-tool"), 'use "no-such-tool"'),
        (lambda t: t.run("cf-builder", ridge_widht=1.0), 'use "cf-builder"\nset "ridge-widht" = 1.0'),
        (lambda t: t.execute("frobnicate"), "frobnicate"),
        (lambda t: t.open("missing.hm"), 'open "missing.hm"'),
    ],
)
def test_a_bad_name_raises_with_the_programs_message_and_changes_nothing(folder, call, line):
    terrain = vellacor.Terrain(seed=1)
    before = terrain.heights.copy()
    with pytest.raises(vellacor.Error) as raised:
        call(terrain)
    _, stderr = cli("--quiet", script=line + "\n")
    messages = [entry.split(": ", 1)[1] for entry in stderr.splitlines() if entry.startswith("-:")]
    assert str(raised.value) == messages[-1]
    assert np.array_equal(terrain.heights, before)


@pytest.mark.parametrize(
    "options, message",
    [
        ({"export_size": 1}, 'export_size needs a whole number from 2 to 16385, not "1"'),
        ({"bogus": 3}, 'unknown keyword "bogus"'),
        ({"tiles": (0, 2)}, 'tiles needs NxM, two whole numbers from 1 to 1024, not "0x2"'),
        ({"big_endian": True}, "big_endian needs an .r16 export"),
        ({"directx": True}, "directx needs normal_map"),
        ({"flip_y": 1}, "flip_y is True or False"),
        ({"z_scale": True}, "z_scale needs a value"),
        ({"export-size": 9}, 'unknown keyword "export-size"'),
    ],
)
def test_export_refusals_name_the_keyword_and_write_nothing(folder, options, message):
    with pytest.raises(vellacor.Error) as raised:
        vellacor.Terrain(size=64).export("out.png", **options)
    assert str(raised.value) == message
    assert not (folder / "out.png").exists()


def test_values_are_typed_as_the_property_is():
    # An int for a float property is that float, a float for an int property that int.
    results = []
    for width, iterations in ((12, 40), (12.0, 40.0)):
        terrain = vellacor.Terrain(seed=1)
        terrain.run("cf-builder", ridge_width=width, num_iterations=iterations)
        results.append(terrain.heights.copy())
    assert np.array_equal(*results)
    with pytest.raises(TypeError, match='"num-iterations" of "cf-builder" is an integer'):
        terrain.run("cf-builder", num_iterations=2.5)
    with pytest.raises(TypeError, match='"ridge-width" of "cf-builder" is a float'):
        terrain.run("cf-builder", ridge_width="wide")
    with pytest.raises(ValueError, match="power of two"):
        vellacor.Terrain(size=100)


def test_a_retired_terrain_raises_and_the_new_one_works(folder):
    old = vellacor.Terrain(seed=2)
    heights = old.heights
    new = vellacor.Terrain(seed=2)
    for use in (
        lambda: old.execute("list"),
        lambda: old.run("cf-builder"),
        lambda: old.heights,
        lambda: old.shade(),
        lambda: old.save("old.hm"),
        lambda: old.export("old.r32"),
    ):
        with pytest.raises(vellacor.RetiredError, match="retired"):
            use()
    assert heights[0, 0] == 100.0  # an array of the old one stays readable
    assert "cf-builder" in new.execute("list")


def test_ctrl_c_cancels_the_run_and_leaves_the_terrain_as_it_was():
    terrain = vellacor.Terrain(seed=4)
    terrain.run("cf-builder", num_iterations=200)
    heights = terrain.heights
    before = heights.copy()
    timer = threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt, match="rain-erode cancelled"):
            terrain.run("rain-erode", num_iterations=2000000000)
    finally:
        timer.cancel()
    assert np.array_equal(terrain.heights, before)
    assert np.array_equal(heights, before)  # the array handed out is still the terrain's
    # Python's own handling of Ctrl+C is back once the call is over.
    with pytest.raises(KeyboardInterrupt):
        os.kill(os.getpid(), signal.SIGINT)
        time.sleep(5)
    terrain.run("cf-builder", num_iterations=10)  # and the terrain goes on
    assert not np.array_equal(heights, before)


def test_a_run_releases_the_gil():
    terrain = vellacor.Terrain(seed=4)
    ticks = []
    running = threading.Event()

    def long_run():
        running.set()
        terrain.run("rain-erode", num_iterations=60)

    worker = threading.Thread(target=long_run)
    worker.start()
    running.wait()
    while worker.is_alive():
        ticks.append(1)
        worker.join(0.01)
    assert len(ticks) > 3
