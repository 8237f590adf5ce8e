#!/usr/bin/python3
# Checks response.csv's extra columns (dB, phase, unwrapped phase, group delay) against
# numpy, from the coefficient file alone. Usage: check_response.py COEFFICIENTS CSV
import sys

import numpy as np


def coefficients(path):
    rows = []
    for line in open(path):
        numbers = line.split("#")[0].replace(",", " ").split()
        if numbers:
            rows.append(np.array([float(n) for n in numbers] + [0.0] * (11 - len(numbers))))
    return rows


def main():
    a, b = coefficients(sys.argv[1])
    csv = np.genfromtxt(sys.argv[2], delimiter=",", names=True)
    assert len(csv) == 400, len(csv)
    k = np.arange(1, 401)
    assert np.array_equal(csv["column"], k)
    w = np.pi * k / 400.0
    e = np.exp(-1j * np.outer(w, np.arange(11)))  # e^{-jwl}, one row a column
    num, den = e @ a, e @ b
    h = num / den

    with np.errstate(divide="ignore", invalid="ignore"):
        db = 20 * np.log10(np.abs(h))
        delay = np.real((e @ (np.arange(11) * a)) / num) - np.real((e @ (np.arange(11) * b)) / den)
    phase = np.angle(h)
    phase[phase == -np.pi] = np.pi
    phase[np.abs(num) == 0] = np.nan
    # Where the numerator is 0 within numpy's rounding (a zero of H on a column), numpy
    # gives noise and the analysis, which evaluates the sums exactly enough to find the
    # zero, may give H = 0: no phase, -inf dB, no group delay.
    at_zero = np.abs(num) <= 1e-12 * np.sum(np.abs(a))

    failures = []

    def close(name, expected, got, tolerance):
        with np.errstate(invalid="ignore"):
            near = np.abs(expected - got) <= tolerance * np.maximum(1.0, np.abs(expected))
        both_nan = np.isnan(expected) & np.isnan(got)
        same_inf = np.isinf(expected) & (expected == got)
        exact_zero = at_zero & (np.isnan(got) | (got == -np.inf))
        bad = ~(both_nan | same_inf | near | exact_zero)
        if bad.any():
            i = int(np.argmax(bad))
            failures.append(f"{name}: column {i + 1}: expected {expected[i]!r}, got {got[i]!r}")

    close("magnitude_db", db, csv["magnitude_db"], 1e-9)
    # Near pi the two ends are one point: compare on the circle.
    undefined = np.where(np.isnan(phase), np.nan, 0.0)
    with np.errstate(invalid="ignore"):
        gap = np.angle(np.exp(1j * (csv["phase"] - phase)))
        in_range = (csv["phase"] > -np.pi) & (csv["phase"] <= np.pi)
    close("phase", undefined, np.where(np.isnan(csv["phase"]), np.nan, gap), 1e-9)
    close("phase range", undefined, np.where(np.isnan(csv["phase"]), np.nan, np.where(in_range, 0.0, 1.0)), 0.0)
    defined = ~np.isnan(phase)
    unwrapped = np.full(400, np.nan)
    unwrapped[defined] = np.unwrap(phase[defined])
    close("phase_unwrapped", unwrapped, csv["phase_unwrapped"], 1e-9)
    close("group_delay_samples", delay, csv["group_delay_samples"], 1e-7)

    # The group delay is the unwrapped phase's slope: a check that shares no formula
    # with the one above, away from where the phase jumps by pi at a zero.
    slope = -np.diff(csv["phase_unwrapped"]) / (np.pi / 400.0)
    middle = (csv["group_delay_samples"][1:] + csv["group_delay_samples"][:-1]) / 2
    smooth = np.isfinite(slope) & np.isfinite(middle) & (np.abs(np.diff(csv["group_delay_samples"])) < 0.5)
    if smooth.any() and not np.allclose(slope[smooth], middle[smooth], atol=0.05, rtol=0.02):
        failures.append("the group delay is not the unwrapped phase's slope")

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
