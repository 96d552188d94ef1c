#!/usr/bin/env python3
"""Writes the seed archives of the safe_extract fuzz target into fuzz/corpus/safe_extract: one
well-formed update folder and the hostile shapes (climbing and absolute paths, links out, hard
links, writes through a link). Plain tar, cut after its end blocks, so seeds stay small and the
fuzzer mutates the headers; one gzip copy covers the compressed path.
    fuzz/make-archive-seeds.py"""
import gzip
import io
import os
import tarfile

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "safe_extract")


def entry(name, kind="file", data=b"", mode=0o644):
    info = tarfile.TarInfo(name)
    info.mtime = 0
    info.mode = mode
    if kind == "dir":
        info.type, info.mode = tarfile.DIRTYPE, 0o755 if mode == 0o644 else mode
    elif kind == "sym":
        info.type, info.linkname = tarfile.SYMTYPE, data.decode()
        data = b""
    elif kind == "hard":
        info.type, info.linkname = tarfile.LNKTYPE, data.decode()
        data = b""
    elif kind == "fifo":
        info.type = tarfile.FIFOTYPE
    info.size = len(data)
    return info, data


def tar(entries, fmt=tarfile.USTAR_FORMAT):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=fmt) as archive:
        for info, data in entries:
            archive.addfile(info, io.BytesIO(data))
        archive.fileobj.write(b"\0" * 1024)  # the end blocks, without the record padding
        end = archive.fileobj.tell()
    return buffer.getvalue()[:end]


TOP = entry("app/", "dir")
SEEDS = {
    "good.tar": [
        TOP,
        entry("app/bin/", "dir"),
        entry("app/bin/player", data=b"#!/bin/sh\n", mode=0o6755),
        entry("app/lib/a/b/c/", "dir"),
        entry("app/lib/data.txt", data=b"data"),
        entry("app/lib/same.txt", "hard", b"app/lib/data.txt"),
        entry("app/share/data-link", "sym", b"../lib/data.txt"),
        entry("./app/share/dot.txt", data=b"dot"),
    ],
    "dotdot.tar": [TOP, entry("app/../../escape.txt", data=b"x")],
    "absolute.tar": [entry("/tmp/vlm-fuzz-absolute-escape.txt", data=b"x")],
    "symlink-out.tar": [TOP, entry("app/out", "sym", b"../../.."), entry("app/out/x", data=b"x")],
    "symlink-absolute.tar": [TOP, entry("app/etc", "sym", b"/etc")],
    "symlink-chain.tar": [
        TOP,
        entry("app/a", "sym", b"."),
        entry("app/b", "sym", b"a/a/../../../outside"),
    ],
    # Lexically inside (each "a" counts as a folder), really three folders above "app".
    "symlink-chain-real.tar": [
        TOP,
        entry("app/a", "sym", b"."),
        entry("app/b", "sym", b"a/a/a/../../.."),
    ],
    "write-through-link.tar": [
        TOP,
        entry("app/sub/", "dir"),
        entry("app/l", "sym", b"sub"),
        entry("app/l/file.txt", data=b"x"),
    ],
    "hardlink-out.tar": [TOP, entry("app/passwd", "hard", b"../../etc/passwd")],
    "hardlink-absolute.tar": [TOP, entry("app/passwd", "hard", b"/etc/passwd")],
    "hardlink-to-link.tar": [TOP, entry("app/s", "sym", b"."), entry("app/h", "hard", b"app/s")],
    "fifo.tar": [TOP, entry("app/pipe", "fifo")],
    "two-tops.tar": [TOP, entry("other/file", data=b"x")],
    "long-names.tar": [
        TOP,
        entry("app/" + "d" * 120 + "/", "dir"),
        entry("app/" + "d" * 120 + "/" + "f" * 90 + "/../../../../escape", data=b"x"),
    ],
}

os.makedirs(OUT, exist_ok=True)
for name, entries in SEEDS.items():
    fmt = tarfile.PAX_FORMAT if name == "long-names.tar" else tarfile.USTAR_FORMAT
    with open(os.path.join(OUT, name), "wb") as out:
        out.write(tar(entries, fmt))
with open(os.path.join(OUT, "good.tar.gz"), "wb") as out:
    out.write(gzip.compress(tar(SEEDS["good.tar"]), mtime=0))
