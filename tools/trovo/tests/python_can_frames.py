"""The frames python-can reads from a log, as the CSV `trovo frames` prints, or the log written
again by python-can's own writer.

    python_can_frames.py csv FORMAT LOG           (FORMAT: asc, blf, trc, candump)
    python_can_frames.py write FORMAT LOG OUT_FORMAT OUT

csv: time,channel,id,flags,length,data, one line per frame. Times count from the measurement
start as trovo keeps them: as written for ASC and TRC, from the file's start time for BLF, from the
first frame for candump. Channels as the file numbers them (python-can counts ASC and BLF channels
from 0); candump names interfaces, not numbers, so 0 as trovo gives. Lines are ordered by time,
then frames by identifier (extended ones after standard ones) and error frames last, each group
in file order: `trovo frames`' order. write: python-can reads LOG and writes every frame it read
to OUT in its own way. Run with Debian's /usr/bin/python3 (python3-can).
"""
import sys

import can

READERS = {"asc": can.ASCReader, "blf": can.BLFReader, "trc": can.TRCReader,
           "candump": can.CanutilsLogReader}
WRITERS = {"asc": can.ASCWriter, "blf": can.BLFWriter, "trc": can.TRCWriter,
           "candump": can.CanutilsLogWriter}
EXTENDED = 0x80000000


def lines(kind, path):
    reader = READERS[kind](path)
    rows = []
    first = None
    for position, m in enumerate(reader):
        if m.is_remote_frame:
            continue
        time = m.timestamp
        if kind == "blf":
            time -= reader.start_timestamp
        elif kind == "candump":
            first = time if first is None else first
            time -= first
        if kind in ("asc", "blf"):
            channel = m.channel + 1
        elif kind == "candump":
            channel = 0
        else:
            channel = m.channel
        if m.is_error_frame:
            rows.append((time, 1 << 32, position, f"{channel},error,,0,"))
            continue
        key = m.arbitration_id | (EXTENDED if m.is_extended_id else 0)
        ident = f"{m.arbitration_id:08X}x" if m.is_extended_id else f"{m.arbitration_id:03X}"
        flags = " ".join(name for name, on in (("FD", m.is_fd), ("BRS", m.bitrate_switch),
                                               ("ESI", m.error_state_indicator)) if on)
        data = bytes(m.data or b"")
        rows.append((time, key, position, f"{channel},{ident},{flags},{len(data)},{data.hex().upper()}"))
    rows.sort(key=lambda row: row[:3])
    out = ["time,channel,id,flags,length,data"]
    out += [f"{row[0]!r},{row[3]}" for row in rows]
    sys.stdout.write("\n".join(out) + "\n")


def rewrite(kind, path, out_kind, out_path):
    with WRITERS[out_kind](out_path) as writer:
        for m in READERS[kind](path):
            writer.on_message_received(m)


def main():
    if sys.argv[1] == "csv":
        lines(sys.argv[2], sys.argv[3])
    else:
        rewrite(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])


if __name__ == "__main__":
    main()
