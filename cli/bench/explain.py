#!/usr/bin/env python3
"""The explanation benchmark's baseline: for each decimal line of standard
input, the binary64 facts that duvrel-cli --fields
hex,shortest,hexfloat,exact,ulp,next_up,next_down prints, computed with
Python's standard library (repr, float.hex, decimal.Decimal, math.ulp,
math.nextafter) and written as tab-separated text."""
import decimal
import math
import struct
import sys


def pattern(x):
    return "%016X" % struct.unpack("<Q", struct.pack("<d", x))[0]


def neighbour(x):
    return "%s (%r)" % (pattern(x), x)


def main():
    out = []
    write = sys.stdout.write
    inf = math.inf
    for line in sys.stdin:
        try:
            x = float(line)
        except ValueError:
            out.append("error\n")
            continue
        if math.isfinite(x):
            exact = str(decimal.Decimal(x))
            ulp = math.ulp(x)
            ulp_text = "%s (%r)" % (ulp.hex(), ulp)
        else:
            exact = repr(x)
            ulp_text = "-"
        out.append("\t".join((pattern(x), repr(x), x.hex(), exact, ulp_text,
                              neighbour(math.nextafter(x, inf)),
                              neighbour(math.nextafter(x, -inf)))) + "\n")
        if len(out) >= 4096:
            write("".join(out))
            out.clear()
    write("".join(out))


if __name__ == "__main__":
    main()
