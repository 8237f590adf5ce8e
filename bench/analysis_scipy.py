#!/usr/bin/python3
# The baseline of analysis_process.sh: scipy computing what a batch run's analysis
# computes (freqz on the dense grid, group_delay, tf2zpk, lfilter for impulse and step)
# and writing the same three CSVs. With --repeat N it times the computing and writing N
# times inside one process and prints the mean in microseconds, import excluded.
# Usage: analysis_scipy.py COEFFICIENTS DIR POINTS SAMPLES [--repeat N]
import sys
import time

import numpy as np
from scipy import signal


def coefficients(path):
    rows = [np.array([float(x) for x in line.split()]) for line in open(path) if line.strip()]
    return rows[0], rows[1]


def run(a, b, folder, points, samples):
    f = np.arange(points) / (points - 1)
    w = np.pi * f
    _, h = signal.freqz(a, b, worN=w)
    _, gd = signal.group_delay((a, b), w=w)
    with np.errstate(divide="ignore", invalid="ignore"):
        db = 20 * np.log10(np.abs(h))
    phase = np.angle(h)
    unwrapped = np.unwrap(phase)
    with open(f"{folder}/analysis.csv", "w") as out:
        out.write("f_over_fN,frequency_hz,w,real,imag,magnitude,magnitude_db,phase,phase_unwrapped,"
                  "group_delay_samples\n")
        for row in zip(f, w, h.real, h.imag, np.abs(h), db, phase, unwrapped, gd):
            out.write(",".join([repr(row[0]), "nan"] + [repr(float(x)) for x in row[1:]]) + "\n")
    length = max(len(a), len(b))
    z, p, _ = signal.tf2zpk(np.pad(a, (0, length - len(a))), np.pad(b, (0, length - len(b))))
    with open(f"{folder}/poles_zeros.csv", "w") as out:
        out.write("kind,real,imaginary,radius,angle,multiplicity,common\n")
        for kind, roots in (("zero", z), ("pole", p)):
            for r in roots:
                out.write(f"{kind},{r.real!r},{r.imag!r},{abs(r)!r},{np.angle(r)!r},1,0\n")
    impulse = signal.lfilter(a, b, np.eye(1, samples)[0])
    step = signal.lfilter(a, b, np.ones(samples))
    with open(f"{folder}/impulse.csv", "w") as out:
        out.write("n,impulse,step\n")
        for n in range(samples):
            out.write(f"{n},{impulse[n]!r},{step[n]!r}\n")


def main():
    a, b = coefficients(sys.argv[1])
    folder, points, samples = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    repeat = int(sys.argv[6]) if len(sys.argv) > 6 and sys.argv[5] == "--repeat" else 1
    start = time.perf_counter()
    for _ in range(repeat):
        run(a, b, folder, points, samples)
    if repeat > 1:
        print(int((time.perf_counter() - start) / repeat * 1e6))


if __name__ == "__main__":
    main()
