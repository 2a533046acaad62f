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


def test_the_dask_example_refuses_what_no_task_could_do_before_it_starts_a_cluster(folder):
    script = SOURCE_DIR / "examples" / "mountain.ts"
    example = SOURCE_DIR / "examples" / "batch" / "dask_seeds.py"
    for arguments, says in [
        ([script, "5", "1"], "the seeds need 0 <= FIRST <= LAST <= 4294967295, not 5 to 1"),
        ([script, "-1", "2"], "not -1 to 2"),
        ([script, "1", "4294967296"], "not 1 to 4294967296"),
        ([folder / "missing.ts", "1", "2"], "cannot read " + str(folder / "missing.ts") + ": No such file"),
    ]:
        done = subprocess.run([sys.executable, example, *map(str, arguments), "out"], capture_output=True, text=True,
                              timeout=60)
        assert done.returncode == 2, done.stderr
        said = done.stderr.splitlines()[-1]
        assert said.startswith("dask_seeds.py: error: ") and says in said, done.stderr
        assert "Traceback" not in done.stderr
    assert not (folder / "out").exists()
