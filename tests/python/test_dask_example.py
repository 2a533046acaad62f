import subprocess
import sys

from conftest import SOURCE_DIR, cli


def test_the_dask_example_on_a_two_worker_local_cluster_gives_vellacor_clis_bytes(folder):
    script = SOURCE_DIR / "examples" / "mountain.ts"
    subprocess.run(
        [sys.executable, SOURCE_DIR / "examples" / "batch" / "dask_seeds.py", script, "1", "4", "out", "--workers", "2"],
        check=True,
        timeout=600,
    )
    for seed in range(1, 5):
        cli("--quiet", "--seed", seed, "--save", f"cli-{seed}.hm", "--png", f"cli-{seed}.png", script=script.read_text())
        for kind in ("hm", "png"):
            assert (folder / f"out/mountain-{seed}.{kind}").read_bytes() == (folder / f"cli-{seed}.{kind}").read_bytes()
    assert sorted(p.name for p in (folder / "out").iterdir()) == sorted(
        f"mountain-{seed}.{kind}" for seed in range(1, 5) for kind in ("hm", "png")
    )
