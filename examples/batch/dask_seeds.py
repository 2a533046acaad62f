#!/usr/bin/env python3
"""dask_seeds.py SCRIPT FIRST LAST [OUT_DIR]: renders SCRIPT once per seed from FIRST to LAST on a
Dask cluster, one task per seed, and writes OUT_DIR/NAME-SEED.hm and OUT_DIR/NAME-SEED.png, the same
bytes as `vellacor-cli --seed SEED --save NAME-SEED.hm --png NAME-SEED.png SCRIPT`.

Without --scheduler it starts a LocalCluster of single-threaded worker processes, one per core (or
--workers N); with --scheduler tcp://HOST:8786 it uses that running cluster. The tasks carry the
script's text and bring the files back, so the workers need vellacor installed and nothing else:
no shared folder, not the script.
"""

import argparse
import os
import sys
import tempfile
from pathlib import Path

from dask.distributed import Client, LocalCluster, as_completed


def render(seed, script, threads):
    """One seed on the worker: the heightmap file's bytes and the PNG's."""
    import vellacor

    vellacor.set_threads(threads)
    # The working set is one per process: each task makes it anew.
    terrain = vellacor.Terrain(seed=seed)
    terrain.execute(script)
    with tempfile.TemporaryDirectory() as folder:
        heightmap, picture = Path(folder, "terrain.hm"), Path(folder, "terrain.png")
        terrain.save(heightmap)
        terrain.execute(f'export-image "{picture}"')
        return seed, heightmap.read_bytes(), picture.read_bytes()


def write_beside(path, data):
    """Written beside and renamed over `path`: a failure leaves no half file there."""
    part = path.with_name(path.name + ".part")
    part.write_bytes(data)
    os.replace(part, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("script", type=Path)
    parser.add_argument("first", type=int)
    parser.add_argument("last", type=int)
    parser.add_argument("out_dir", type=Path, nargs="?", default=Path("."))
    parser.add_argument("--scheduler", help="a running scheduler, as tcp://HOST:8786")
    parser.add_argument("--workers", type=int, default=os.cpu_count(), help="LocalCluster workers (one per core)")
    parser.add_argument(
        "--threads", type=int, default=1, help="threads of vellacor's own parallel work in each task (1; 0: every core)"
    )
    args = parser.parse_args()
    # Refused before any cluster starts: a batch that would do nothing, or fail on every worker.
    if not 0 <= args.first <= args.last <= 4294967295:
        parser.error(f"the seeds need 0 <= FIRST <= LAST <= 4294967295, not {args.first} to {args.last}")
    try:
        script = args.script.read_text()
    except OSError as error:
        parser.error(f"cannot read {args.script}: {error.strerror}")
    name = args.script.stem
    args.out_dir.mkdir(parents=True, exist_ok=True)
    if args.scheduler:
        cluster, client = None, Client(args.scheduler)
    else:
        # Single-threaded workers: a process holds one working set, so it runs one task at a time.
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True, dashboard_address=None)
        client = Client(cluster)
    try:
        # pure=False: every seed is a task of its own, even one asked for twice.
        tasks = client.map(render, range(args.first, args.last + 1), script=script, threads=args.threads, pure=False)
        for task in as_completed(tasks):
            seed, heightmap, picture = task.result()
            write_beside(args.out_dir / f"{name}-{seed}.hm", heightmap)
            write_beside(args.out_dir / f"{name}-{seed}.png", picture)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
