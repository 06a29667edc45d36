"""Decodes one DBC message in a log with independent tools: python-can reads the frames,
canmatrix turns their bytes into physical values. Prints JSON {signal: [value, ...]} in frame order.

    canmatrix_decode.py DBC LOG MESSAGE      (LOG: .asc, .blf or .log for candump -l)

Run with Debian's /usr/bin/python3 (python3-can, python3-canmatrix).
"""
import json
import sys

import can
import canmatrix.formats


def main():
    dbc_path, log_path, message = sys.argv[1:4]
    db = canmatrix.formats.loadp_flat(dbc_path)
    frame = db.frame_by_name(message)
    reader = {"asc": can.ASCReader, "blf": can.BLFReader, "log": can.CanutilsLogReader}[log_path.rsplit(".", 1)[1]]
    values = {signal.name: [] for signal in frame.signals}
    for m in reader(log_path):
        if m.is_error_frame or m.is_remote_frame or m.arbitration_id != frame.arbitration_id.id:
            continue
        for name, decoded in frame.decode(bytes(m.data)).items():
            values[name].append(float(decoded.phys_value))
    json.dump(values, sys.stdout)


if __name__ == "__main__":
    main()
