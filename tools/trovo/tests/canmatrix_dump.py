"""Prints, as JSON, what canmatrix reads from a DBC file: its frames and their signals.

    canmatrix_dump.py DBC

Each frame: name, id, extended, size, signals. Each signal: name; start_bit as canmatrix keeps it
(for a big-endian signal the most significant bit counted from the first byte's most significant
bit, MSB0) and dbc_start_bit (canmatrix's get_startbit(bit_numbering=1): the DBC file's own
convention); size, little_endian, signed, float, factor, offset, min, max, unit, multiplex
("Multiplexor", a switch value or null) and values ({raw: text}). The file is read as
canmatrix.formats.loadp reads it by default (as ISO 8859-1). Run with Debian's /usr/bin/python3
(python3-canmatrix).
"""
import json
import sys

import canmatrix.formats


def main():
    matrices = canmatrix.formats.loadp(sys.argv[1])
    (matrix,) = matrices.values()
    frames = []
    for frame in matrix.frames:
        signals = []
        for s in frame.signals:
            signals.append({
                "name": s.name, "start_bit": s.start_bit,
                "dbc_start_bit": s.get_startbit(bit_numbering=1), "size": s.size,
                "little_endian": s.is_little_endian, "signed": s.is_signed, "float": s.is_float,
                "factor": float(s.factor), "offset": float(s.offset), "min": float(s.min),
                "max": float(s.max), "unit": s.unit,
                "multiplex": s.multiplex if s.multiplex is None or s.multiplex == "Multiplexor"
                else int(s.multiplex),
                "values": {str(k): v for k, v in s.values.items()},
            })
        frames.append({"name": frame.name, "id": frame.arbitration_id.id,
                       "extended": bool(frame.arbitration_id.extended), "size": frame.size,
                       "signals": signals})
    json.dump(frames, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
