"""Prints, as JSON, the frames python-can reads from a log gen_asc wrote.

    read_back.py FORMAT FILE     (FORMAT: asc, blf, trc, candump)

Each frame: time (seconds from the measurement start), channel (as gen_asc numbers them, from 1),
id, extended, fd, brs, esi, error, data, and "by": "python-can", or "columns" for the TRC CAN FD
records of a python-can that skips them (Debian 12's 4.1 reads only DT records); those are read
here by PEAK's columns: the L column holds the DLC code, the type says FD, FB (bit rate switch),
FE (error state) or BI (both). Run with Debian's /usr/bin/python3.
"""
import json
import sys

import can

FD_LENGTHS = [0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64]
FD_TYPES = {"FD": (False, False), "FB": (True, False), "FE": (False, True), "BI": (True, True)}
CANDUMP_START = 1678828360.0  # the Unix time gen_asc's candump lines count from


def python_can_frames(kind, path):
    reader = {"asc": can.ASCReader, "blf": can.BLFReader, "trc": can.TRCReader,
              "candump": can.CanutilsLogReader}[kind](path)
    start = CANDUMP_START if kind == "candump" else getattr(reader, "start_timestamp", 0.0)
    frames = []
    for m in reader:
        if kind == "trc":  # 4.1 gives the offset alone; later versions add the header's start time
            start = reader.start_time.timestamp() if getattr(reader, "start_time", None) else 0.0
        if kind in ("asc", "blf"):
            channel = m.channel + 1  # python-can counts these channels from 0
        elif kind == "candump":
            channel = None  # one interface name for every channel
        else:
            channel = m.channel
        frames.append({"time": m.timestamp - start, "channel": channel, "id": m.arbitration_id,
                       "extended": m.is_extended_id, "fd": m.is_fd, "brs": m.bitrate_switch,
                       "esi": m.error_state_indicator, "error": m.is_error_frame,
                       "remote": m.is_remote_frame, "data": list(m.data or b""), "by": "python-can"})
    return frames


def trc_fd_records_by_columns(path):
    columns = []
    frames = []
    with open(path, newline="") as f:
        for line in f:
            line = line.strip()
            if line.startswith(";$COLUMNS="):
                columns = line.split("=", 1)[1].split(",")
                continue
            if not line or line.startswith(";"):
                continue
            words = line.split()
            kind = words[columns.index("T")]
            if kind not in FD_TYPES:
                continue
            ident = words[columns.index("I")]
            length = FD_LENGTHS[int(words[columns.index("L")])]
            first = columns.index("D")
            brs, esi = FD_TYPES[kind]
            frames.append({"time": float(words[columns.index("O")]) / 1000.0,
                           "channel": int(words[columns.index("B")]), "id": int(ident, 16),
                           "extended": len(ident) > 4, "fd": True, "brs": brs, "esi": esi, "error": False,
                           "remote": False, "data": [int(b, 16) for b in words[first:first + length]],
                           "by": "columns"})
    return frames


def main():
    kind, path = sys.argv[1], sys.argv[2]
    frames = python_can_frames(kind, path)
    if kind == "trc" and not any(f["fd"] for f in frames):
        frames = sorted(frames + trc_fd_records_by_columns(path), key=lambda f: f["time"])
    json.dump(frames, sys.stdout)


if __name__ == "__main__":
    main()
