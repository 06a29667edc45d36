"""Writes a log with python-can and prints, as JSON, every message python-can reads back from it.

    python_can_logs.py FORMAT OUT_FILE   (FORMAT: asc, blf, blf-plain, trc, trc-1.0, candump)

The traffic mixes standard and extended identifiers, remote frames, error frames and CAN FD frames
of up to 64 bytes (where the format's writer takes them). Run with Debian's /usr/bin/python3.
"""
import json
import random
import sys

import can
from can.io.trc import TRCFileVersion


def traffic(with_fd, with_special):
    rng = random.Random(7)
    messages = []
    t = 1678828360.25
    for i in range(3000):
        t += rng.choice([0.000125, 0.0005, 0.001, 0.0131])
        extended = rng.random() < 0.3
        ident = rng.randrange(1 << 29) if extended else rng.randrange(1 << 11)
        kind = rng.random()
        channel = rng.randrange(2)
        if with_special and kind < 0.03:
            messages.append(can.Message(timestamp=t, arbitration_id=ident, is_extended_id=extended,
                                        is_remote_frame=True, dlc=rng.randrange(9), channel=channel))
        elif with_special and kind < 0.05:
            messages.append(can.Message(timestamp=t, is_error_frame=True, channel=channel))
        elif with_fd and kind < 0.15:
            # python-can reads a CANFD line of no data bytes back as a remote frame: none written.
            size = rng.choice([1, 3, 8, 12, 16, 20, 24, 32, 48, 64])
            messages.append(can.Message(timestamp=t, arbitration_id=ident, is_extended_id=extended, is_fd=True,
                                        bitrate_switch=rng.random() < 0.5,
                                        data=bytes(rng.randrange(256) for _ in range(size)), channel=channel))
        else:
            size = rng.randrange(9)
            messages.append(can.Message(timestamp=t, arbitration_id=ident, is_extended_id=extended,
                                        data=bytes(rng.randrange(256) for _ in range(size)), channel=channel))
    return messages


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind in ("asc", "candump"):
        writer = can.ASCWriter(path) if kind == "asc" else can.CanutilsLogWriter(path)
        messages = traffic(with_fd=True, with_special=True)
    elif kind in ("blf", "blf-plain"):
        # Small containers, so objects run on from one container into the next.
        writer = can.BLFWriter(path, compression_level=0 if kind == "blf-plain" else 6, max_container_size=4000)
        messages = traffic(with_fd=True, with_special=True)
    elif kind in ("trc", "trc-1.0"):
        writer = can.TRCWriter(path)
        if kind == "trc-1.0":
            writer.file_version = TRCFileVersion.V1_0
        messages = traffic(with_fd=False, with_special=False)
        if kind == "trc-1.0":  # version 1.0 has one bus and whole milliseconds
            for m in messages:
                m.channel = 0
    else:
        raise SystemExit("unknown format " + kind)
    for m in messages:
        writer.on_message_received(m)
    writer.stop()

    reader = {"asc": can.ASCReader, "candump": can.CanutilsLogReader, "blf": can.BLFReader,
              "blf-plain": can.BLFReader, "trc": can.TRCReader, "trc-1.0": can.TRCReader}[kind](path)
    start = getattr(reader, "start_timestamp", 0.0)
    out = []
    for m in reader:
        channel = m.channel if isinstance(m.channel, int) else 0
        out.append({"time": m.timestamp - start, "id": m.arbitration_id, "extended": m.is_extended_id,
                    "remote": m.is_remote_frame, "error": m.is_error_frame, "channel": channel,
                    "fd": bool(m.is_fd), "brs": bool(m.bitrate_switch), "data": list(m.data or b"")})
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
