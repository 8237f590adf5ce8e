#!/usr/bin/python3
# Checks a batch run's analysis files against scipy, from the coefficient file alone:
# analysis.csv against freqz and group_delay, poles_zeros.csv against tf2zpk,
# impulse.csv against lfilter, and the summary's gains and stability.
# Usage: check_analysis.py COEFFICIENTS DIR [the run's --points/--fs/--samples/--log-frequency]
import csv
import sys
import warnings

import numpy as np
from scipy import signal

warnings.simplefilter("ignore")


def coefficients(path):
    rows = []
    for line in open(path):
        numbers = line.split("#")[0].replace(",", " ").split()
        if numbers:
            rows.append(np.array([float(n) for n in numbers] + [0.0] * (11 - len(numbers))))
    return rows


def options(arguments):
    given = {"--points": "1024", "--samples": "64", "--fs": None, "--log-frequency": None}
    i = 0
    while i < len(arguments):
        if arguments[i] == "--log-frequency":
            given["--log-frequency"] = True
            i += 1
        else:
            given[arguments[i]] = arguments[i + 1]
            i += 2
    return given


def columns(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    return {key: np.array([float(r[key]) if key != "kind" else 0.0 for r in rows]) for key in rows[0]} if rows else {}


def main():
    a, b = coefficients(sys.argv[1])
    folder = sys.argv[2]
    given = options(sys.argv[3:])
    failures = []

    def expect(what, ok):
        if not ok:
            failures.append(what)

    grid = columns(f"{folder}/analysis.csv")
    points = int(given["--points"])
    expect("grid length", len(grid["w"]) == points)
    f = grid["f_over_fN"]
    if given["--log-frequency"]:
        expected_f = np.logspace(-np.log10(points - 1), 0, points)
    else:
        expected_f = np.arange(points) / (points - 1)
    expect("the grid's frequencies", np.allclose(f, expected_f, rtol=1e-13, atol=0))
    expect("f/fN ends at 1", f[-1] == 1.0)
    expect("w is pi f/fN", np.allclose(grid["w"], np.pi * f, rtol=1e-15, atol=0))
    if given["--fs"]:
        expect("frequency_hz", np.allclose(grid["frequency_hz"], f * float(given["--fs"]) / 2, rtol=1e-15))
    else:
        expect("frequency_hz is nan without --fs", np.all(np.isnan(grid["frequency_hz"])))

    _, h = signal.freqz(b=a, a=b, worN=grid["w"])
    e = np.exp(-1j * np.outer(grid["w"], np.arange(11)))
    num, den = e @ a, e @ b
    # scipy's own rounding: the sums' sizes over |D|.
    scale = (np.sum(np.abs(a)) + np.abs(h) * np.sum(np.abs(b))) / np.abs(den)
    ours = grid["real"] + 1j * grid["imag"]
    expect("real and imag against freqz", np.all(np.abs(ours - h) <= 1e-12 * scale))
    expect("magnitude against freqz", np.all(np.abs(grid["magnitude"] - np.abs(h)) <= 1e-12 * scale))
    clear = np.abs(num) > 1e-9 * np.sum(np.abs(a))  # away from the zeros on the circle
    with np.errstate(divide="ignore"):
        db = 20 * np.log10(np.abs(h))
    expect("magnitude_db against freqz", np.allclose(grid["magnitude_db"][clear], db[clear], rtol=1e-9, atol=1e-9))
    gap = np.angle(np.exp(1j * (grid["phase"][clear] - np.angle(h[clear]))))
    expect("phase against freqz", np.all(np.abs(gap) < 1e-9))
    expect("phase in (-pi, pi]", np.all((grid["phase"][clear] > -np.pi) & (grid["phase"][clear] <= np.pi)))
    turns = (grid["phase_unwrapped"][clear] - grid["phase"][clear]) / (2 * np.pi)
    expect("phase_unwrapped on by whole turns", np.allclose(turns, np.round(turns), atol=1e-9))
    _, gd = signal.group_delay((a, b), w=grid["w"])
    expect("group delay against group_delay",
           np.allclose(grid["group_delay_samples"][clear], gd[clear], rtol=1e-6, atol=1e-6))

    # tf2zpk with both sides at the same length, the z^-1 convention's poles and zeros.
    length = max(len(np.trim_zeros(a, "b")), len(np.trim_zeros(b, "b")))
    z, p, _ = signal.tf2zpk(a[:length], b[:length])
    with open(f"{folder}/poles_zeros.csv", newline="") as file:
        roots = list(csv.DictReader(file))
    for kind, theirs in (("zero", z), ("pole", p)):
        mine = []
        for r in roots:
            if r["kind"] == kind:
                mine += [(complex(float(r["real"]), float(r["imaginary"])), int(r["multiplicity"]))] * int(
                    r["multiplicity"])
        expect(f"{kind} count: {len(mine)} against tf2zpk's {len(theirs)}", len(mine) == len(theirs))
        left = list(mine)
        for t in theirs:
            if not left:
                break
            i = min(range(len(left)), key=lambda j: abs(left[j][0] - t))
            # A multiple root is split by scipy's rounding into a ring of eps^(1/m).
            tolerance = 1e-9 * max(1, abs(t)) if left[i][1] == 1 else 1e-3
            expect(f"{kind} {t} against ours {left[i][0]}", abs(left[i][0] - t) <= tolerance)
            left.pop(i)

    samples = int(given["--samples"])
    response = columns(f"{folder}/impulse.csv")
    expect("samples", len(response["n"]) == samples and np.array_equal(response["n"], np.arange(samples)))
    impulse = signal.lfilter(a, b, np.eye(1, samples)[0])
    step = signal.lfilter(a, b, np.ones(samples))
    for name, theirs in (("impulse", impulse), ("step", step)):
        expect(f"{name} against lfilter",
               np.allclose(response[name], theirs, rtol=1e-12, atol=1e-12 * np.max(np.abs(theirs))))

    summary = dict(line.rstrip("\n").split(": ", 1) for line in open(f"{folder}/summary.txt"))
    with np.errstate(divide="ignore"):
        dc = 20 * np.log10(abs(np.sum(a) / np.sum(b)))
        nyquist = 20 * np.log10(abs(np.sum(a * (-1.0) ** np.arange(11)) / np.sum(b * (-1.0) ** np.arange(11))))
    def same_gain(text, expected):
        got = float(text.split()[0])
        return got == expected or abs(got - expected) <= 1e-5 * max(1, abs(expected))

    with np.errstate(divide="ignore"):
        expect("DC gain", same_gain(summary["DC gain"], dc))
        expect("Nyquist gain", same_gain(summary["Nyquist gain"], nyquist))
    stable = bool(np.all(np.abs(p) < 1))
    expect("stable", summary["stable"].startswith("yes" if stable else "no"))
    if len(p):
        expect("largest pole radius", abs(float(summary["largest pole radius"]) - np.max(np.abs(p))) < 1e-8)
    peak = np.nanmax(db)
    expect("peak gain at least the grid's", float(summary["peak gain"].split()[0]) >= peak - 1e-5)

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
