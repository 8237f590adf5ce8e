#!/usr/bin/env python3
# Writes F4.csv: a filter with every term of both sums, evaluated with Python floats
# (IEEE doubles, one rounding per operation) and the C library's cos and sin, in the
# order the plots evaluate a column. Run: python3 make_F4.py > F4.csv
import math

A = [0.5, -1.0, 0.25, 2.0, -0.75, 1.5, 0.125, -2.0, 0.3, 1.0, -0.6]
B = [1.0, -0.9, 0.81, -0.3, 0.2, 0.1, -0.05, 0.02, 0.01, -0.01, 0.005]
pi = 3.1415926

print("k,v,mag,phase,Y_mag,Y_phase")
for k in range(1, 401):
    v = k / 400.0
    nr, ni = A[0], 0.0
    dr, di = B[0], 0.0
    for l in range(1, 11):
        t = (v * pi) * l
        c = math.cos(t)
        s = math.sin(t)
        nr = nr + A[l] * c
        ni = ni + (-A[l] * s)
        dr = dr + B[l] * c
        di = di + (-B[l] * s)
    n = dr * dr + di * di
    pr = nr * dr - ni * (-di)
    pim = ni * dr + nr * (-di)
    hr = pr / n
    hi = pim / n
    mag = math.sqrt(hr * hr + hi * hi)
    phase = math.atan(hi / hr)
    print(f"{k},{v!r},{mag!r},{phase!r},{int(300.0 - mag * 200.0)},{int(150.0 - (phase * 150.0) / 1.5707963)}")
