import os
import subprocess
from pathlib import Path

import pytest

SOURCE_DIR = Path(os.environ.get("VELLACOR_SOURCE_DIR", Path(__file__).resolve().parents[2]))
CLI = os.environ.get("VELLACOR_CLI", "vellacor-cli")


def cli(*args, script=""):
    """vellacor-cli with `args`, `script` on standard input: (stdout, stderr)."""
    done = subprocess.run([CLI, *map(str, args), "-"], input=script, capture_output=True, text=True, timeout=300)
    return done.stdout, done.stderr


@pytest.fixture
def folder(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    return tmp_path
