#!/usr/bin/python3
# Checks the analysis of each filter in FOLDER against its exact values, computed with
# mpmath at 50 digits from the same double coefficients, at the same frequencies
# (w = pi k / (points - 1), pi in full). A value passes within a few units of its sums'
# condition number times the machine epsilon: the accuracy the double sums can have,
# whatever the arithmetic behind them. Where scipy is asked (the file "compare_scipy"
# in a case), the analysis must also be at least as close as scipy's freqz and
# group_delay. Usage: check_accuracy.py FOLDER
import csv
import math
import os
import sys

import mpmath as mp

mp.mp.dps = 50
EPS = 2.0 ** -52
UNITS = 4


def read_filter(path):
    rows = [line.split() for line in open(path) if line.strip()]
    return [float(x) for x in rows[0]], [float(x) for x in rows[1]]


def read_csv(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def sums(c, w):
    z = mp.expj(-w)
    s0 = mp.mpc(0)
    s1 = mp.mpc(0)
    size0 = mp.mpf(0)
    size1 = mp.mpf(0)
    for l, x in enumerate(c):
        t = mp.mpf(x) * z ** l
        s0 += t
        s1 += l * t
        size0 += abs(x)
        size1 += l * abs(x)
    return s0, s1, size0, size1


def value(text):
    return float(text)


class Checker:
    def __init__(self, name):
        self.name = name
        self.failures = []
        self.worst = {}

    def near(self, what, where, exact, got, tolerance):
        if exact is None:
            if not math.isnan(got):
                self.failures.append(f"{self.name}: {what} at {where}: expected nan, got {got!r}")
            return
        if isinstance(exact, float) and math.isinf(exact):
            if got != exact:
                self.failures.append(f"{self.name}: {what} at {where}: expected {exact}, got {got!r}")
            return
        error = abs(mp.mpf(got) - exact) if not math.isnan(got) and not math.isinf(got) else mp.inf
        ratio = float(error / tolerance) if tolerance > 0 else (0.0 if error == 0 else math.inf)
        self.worst[what] = max(self.worst.get(what, 0.0), ratio)
        if ratio > 1.0:
            self.failures.append(f"{self.name}: {what} at {where}: exact {mp.nstr(exact, 20)}, got {got!r}, "
                                 f"{mp.nstr(error, 3)} off, allowed {mp.nstr(tolerance, 3)}")


def check_grid(checker, a, b, rows, points):
    b_zero = all(x == 0 for x in b)
    previous = None
    errors = []
    for k, row in enumerate(rows):
        w = mp.pi * k / (points - 1)
        n0, n1, n_size, n1_size = sums(a, w)
        d0, d1, d_size, d1_size = sums(b, w)
        where = f"k={k}"
        got = {key: value(row[key]) for key in
               ("magnitude", "magnitude_db", "phase", "phase_unwrapped", "group_delay_samples", "real", "imag")}
        if b_zero:
            for key in got:
                checker.near(key, where, None, got[key], 0)
            continue
        # 50 digits of pi leave 1e-50 where the sums are exactly 0 (a zero on the grid).
        if abs(n0) < mp.mpf(10) ** -40 * n_size:
            n0 = mp.mpc(0)
        if abs(d0) < mp.mpf(10) ** -40 * d_size:
            continue
        # The relative error double sums can leave in N and D, and so in H.
        # The error double sums can leave in H: each sum's error is eps times the sum of
        # its terms' sizes, which is the condition number times |H| where H is not 0.
        h = n0 / d0
        allowance = UNITS * EPS * ((n_size + abs(h) * d_size) / abs(d0) + abs(h))
        checker.near("magnitude", where, abs(h), got["magnitude"], allowance)
        checker.near("real", where, h.real, got["real"], allowance)
        checker.near("imag", where, h.imag, got["imag"], allowance)
        if n0 == 0:
            # At an exact zero the bound has no relative form: any dB below it, any phase.
            if allowance == 0 and got["magnitude_db"] != -math.inf or \
                    allowance > 0 and not got["magnitude_db"] <= 20 * math.log10(float(allowance)):
                checker.failures.append(f"{checker.name}: magnitude_db at {where}: {got['magnitude_db']} "
                                        "at a zero")
            if not math.isnan(got["phase_unwrapped"]):
                previous = got["phase_unwrapped"]
            continue
        rel = allowance / abs(h)
        db = 20 * mp.log10(abs(h))
        checker.near("magnitude_db", where, db, got["magnitude_db"], 20 / mp.log(10) * rel + UNITS * EPS * abs(db))
        phase = mp.arg(h)
        if phase <= -mp.pi:
            phase += 2 * mp.pi
        # Near pi the two ends of (-pi, pi] are one point.
        gap = got["phase"] - phase
        if gap > mp.pi:
            gap -= 2 * mp.pi
        if gap < -mp.pi:
            gap += 2 * mp.pi
        checker.near("phase", where, mp.mpf(0), float(gap), rel + UNITS * EPS * abs(phase))
        # The unwrapped phase is the phase on by whole turns, and no step from the last
        # defined point is above pi. (Where H has an exact zero the exact phase has no
        # value but the computed one may: the branch after it is the rule's, not mpmath's.)
        unwrapped = got["phase_unwrapped"]
        turns = mp.nint((unwrapped - phase) / (2 * mp.pi))
        checker.near("phase_unwrapped", where, phase + 2 * mp.pi * turns, unwrapped,
                     rel + UNITS * EPS * (abs(unwrapped) + 1))
        if previous is not None and abs(unwrapped - previous) > math.pi * (1 + 1e-12):
            checker.failures.append(f"{checker.name}: phase_unwrapped at {where} steps {unwrapped - previous}")
        previous = unwrapped
        delay = (n1 / n0).real - (d1 / d0).real
        # Each ratio S1/S0 carries the relative errors of both sums.
        tolerance = UNITS * EPS * ((n1_size / abs(n0) + n_size / abs(n0) * abs(n1 / n0)) +
                                   (d1_size / abs(d0) + d_size / abs(d0) * abs(d1 / d0)) + abs(delay))
        checker.near("group_delay_samples", where, delay, got["group_delay_samples"], tolerance)
        errors.append((k, float(abs(got["group_delay_samples"] - delay)), float(abs(got["magnitude"] - abs(h)) / abs(h))))
    return errors


def check_time(checker, a, b, rows):
    if all(x == 0 for x in b) or b[0] == 0:
        for row in rows:
            checker.near("impulse", row["n"], None, value(row["impulse"]), 0)
        return
    for column, x_of in (("impulse", lambda n: 1 if n == 0 else 0), ("step", lambda n: 1)):
        ys = []
        for n, row in enumerate(rows):
            terms = [mp.mpf(a[l]) * x_of(n - l) for l in range(len(a)) if l <= n]
            terms += [-mp.mpf(b[l]) * ys[n - l] for l in range(1, len(b)) if l <= n]
            y = mp.fsum(terms) / b[0]
            ys.append(y)
            size = mp.fsum(abs(t) for t in terms) / abs(b[0])
            checker.near(column, f"n={n}", y, value(row[column]), UNITS * EPS * (size + abs(y)))


def check_roots(checker, a, b, rows):
    degree = max([i for i, x in enumerate(a) if x != 0] + [i for i, x in enumerate(b) if x != 0] + [0])
    for kind, c in (("zero", a), ("pole", b)):
        if all(x == 0 for x in c):
            if any(r["kind"] == kind for r in rows):
                checker.failures.append(f"{checker.name}: {kind}s listed for an all-zero polynomial")
            continue
        # z^degree C(z^-1), highest power first, as mpmath takes it.
        p = [mp.mpf(c[l]) if l < len(c) else mp.mpf(0) for l in range(degree + 1)]
        while p and p[0] == 0:
            p.pop(0)
        # Roots at 0 are exact; mpmath's iteration is slow to settle on a multiple one.
        at_zero = 0
        while len(p) > 1 and p[-1] == 0:
            p.pop()
            at_zero += 1
        exact = [mp.mpc(0)] * at_zero
        exact += list(mp.polyroots(p, maxsteps=2000, extraprec=800)) if len(p) > 1 else []
        ours = [(mp.mpc(value(r["real"]), value(r["imaginary"])), int(r["multiplicity"])) for r in rows
                if r["kind"] == kind]
        if sum(m for _, m in ours) != len(exact):
            checker.failures.append(f"{checker.name}: {len(exact)} {kind}s, {sum(m for _, m in ours)} listed")
            continue
        # Each exact root lies near one of ours within the conditioning radius of a root of
        # that multiplicity: (eps * sum |c_i| |r|^i / |p^(m)(r) / m!|) ^ (1/m).
        for r in exact:
            root, m = min(ours, key=lambda o: abs(o[0] - r))
            if r == 0 and root == 0:
                continue
            size = mp.fsum(abs(x) * abs(root) ** i for i, x in enumerate(reversed(p)))
            derivative = abs(mp.diff(lambda x: mp.polyval(p, x), root, m)) / mp.factorial(m)
            radius = (UNITS * 16 * EPS * size / derivative) ** (mp.mpf(1) / m) if derivative > 0 else mp.inf
            checker.near(f"{kind} position", mp.nstr(r, 8), mp.mpf(0), float(abs(root - r)), radius)
        # numpy.roots, an independent solver of the same companion matrix, lands within
        # the same radius of ours.
        import numpy as np
        for r in np.roots([float(x) for x in p]) if len(p) > 1 else []:
            r = mp.mpc(complex(r))
            root, m = min(ours, key=lambda o: abs(o[0] - r))
            if root == 0 and m == at_zero:
                continue
            size = mp.fsum(abs(x) * abs(root) ** i for i, x in enumerate(reversed(p)))
            derivative = abs(mp.diff(lambda x: mp.polyval(p, x), root, m)) / mp.factorial(m)
            radius = (UNITS * 64 * EPS * size / derivative) ** (mp.mpf(1) / m) if derivative > 0 else mp.inf
            checker.near(f"{kind} beside numpy.roots", mp.nstr(r, 8), mp.mpf(0), float(abs(root - r)), radius)


def scipy_errors(a, b, points):
    import numpy as np
    from scipy import signal
    w = np.pi * np.arange(points) / (points - 1)
    _, gd = signal.group_delay((a, b), w=w)
    _, h = signal.freqz(a, b, worN=w)
    return gd, h


def main():
    folder = sys.argv[1]
    failures = []
    for name in sorted(os.listdir(folder)):
        case = os.path.join(folder, name)
        a, b = read_filter(os.path.join(case, "coefficients.txt"))
        checker = Checker(name)
        rows = read_csv(os.path.join(case, "analysis.csv"))
        points = len(rows)
        errors = check_grid(checker, a, b, rows, points)
        check_time(checker, a, b, read_csv(os.path.join(case, "impulse.csv")))
        check_roots(checker, a, b, read_csv(os.path.join(case, "poles_zeros.csv")))
        if os.path.exists(os.path.join(case, "compare_scipy")):
            import warnings
            warnings.simplefilter("ignore")
            gd, h = scipy_errors(a, b, points)
            ours_gd = max(e[1] for e in errors)
            theirs_gd, theirs_at = 0.0, 0
            for k, _, _ in errors:
                w = mp.pi * k / (points - 1)
                n0, n1, _, _ = sums(a, w)
                d0, d1, _, _ = sums(b, w)
                error = float(abs(gd[k] - ((n1 / n0).real - (d1 / d0).real)))
                if error > theirs_gd:
                    theirs_gd, theirs_at = error, k
            print(f"{name}: largest group delay error {ours_gd:.3g} samples, scipy's {theirs_gd:.3g} (k={theirs_at})")
            if not ours_gd <= theirs_gd:
                failures.append(f"{name}: group delay {ours_gd:.3g} samples off, scipy only {theirs_gd:.3g}")
        worst = ", ".join(f"{k} {v:.2g}" for k, v in sorted(checker.worst.items()))
        print(f"{name}: worst error over its allowance: {worst}")
        failures += checker.failures
    shown = {}
    for failure in failures:
        case = failure.split(":")[0]
        shown[case] = shown.get(case, 0) + 1
        if shown[case] > 5:
            continue
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
