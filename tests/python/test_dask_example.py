import subprocess
import sys

from conftest import SOURCE_DIR, cli


def test_the_dask_example_on_a_two_worker_local_cluster_gives_vellacor_clis_bytes(folder):
    script = SOURCE_DIR / "examples" / "mountain.ts"
    example = SOURCE_DIR / "examples" / "batch" / "dask_seeds.py"
    subprocess.run([sys.executable, example, script, "1", "4", "out", "--workers", "2"], check=True, timeout=600)
    written = []
    for seed in range(1, 5):
        cli("--quiet", "--seed", seed, "--save", f"cli-{seed}.hm", "--png", f"cli-{seed}.png", script=script.read_text())
        for kind in ("hm", "png"):
            ours, theirs = folder / f"out/mountain-{seed}.{kind}", folder / f"cli-{seed}.{kind}"
            assert ours.read_bytes() == theirs.read_bytes()
            written.append(ours.name)
    assert sorted(p.name for p in (folder / "out").iterdir()) == sorted(written)
