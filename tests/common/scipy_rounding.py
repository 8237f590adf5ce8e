#!/usr/bin/python3
# What the rounding of a coefficient file costs, by scipy: the design's coefficients as
# numpy.savetxt writes them, and the figures of the rounding report from np.roots and
# scipy.signal.freqz of the exact and the typed filter.
#   scipy_rounding.py design "signal.butter(8, 0.05)"   prints savetxt of [b, a]
#   scipy_rounding.py figures FILE                      FILE: exact b, exact a, typed b, typed a, a line each
# figures prints: exact_radius typed_radius largest_change_db at_f_over_fN pass_band_change_db
#                 numerator_zero denominator_zero typed_unstable
import io
import sys

import numpy as np
from scipy import signal

POINTS = 1024  # the analysis' dense grid: f/fN = k / 1023


def radius(a):
    a = np.trim_zeros(np.asarray(a, dtype=float), "b")
    if len(a) < 2 or a[0] == 0:
        return 0.0
    return float(np.max(np.abs(np.roots(a))))


def gains_db(b, a, w):
    with np.errstate(divide="ignore", invalid="ignore"):
        _, h = signal.freqz(b, a, worN=w)
        return 20 * np.log10(np.abs(h))


def main():
    if sys.argv[1] == "design":
        b, a = eval(sys.argv[2], {"signal": signal, "np": np})
        # Padded to one length with zeros, as a two-row array is.
        n = max(len(b), len(a))
        out = io.StringIO()
        np.savetxt(out, [np.pad(b, (0, n - len(b))), np.pad(a, (0, n - len(a)))])
        sys.stdout.write(out.getvalue())
        return
    rows = [np.array([float(x) for x in line.split()]) for line in open(sys.argv[2])]
    eb, ea, tb, ta = rows
    w = np.pi * np.arange(POINTS) / (POINTS - 1)
    exact, typed = gains_db(eb, ea, w), gains_db(tb, ta, w)
    both = np.isfinite(exact) & np.isfinite(typed)
    change = np.where(both, np.abs(typed - exact), 0.0)
    largest = int(np.argmax(change))
    peak = np.max(exact[np.isfinite(exact)])
    pass_band = both & (exact >= peak - 10 * np.log10(2))
    typed_radius = radius(ta)
    print(radius(ea), typed_radius, change[largest], largest / (POINTS - 1),
          np.max(np.where(pass_band, change, 0.0)), int(not tb.any()), int(not ta.any()), int(typed_radius >= 1))


main()
