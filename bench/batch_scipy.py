"""The yardstick of a batch run: scipy's freqz of the same filter at the plot's 400
columns and matplotlib writing the magnitude and the phase as two PNGs."""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from scipy import signal  # noqa: E402

rows = [line.split() for line in open(sys.argv[1]) if line.strip()]
b = np.array([float(v) for v in rows[0]])
a = np.array([float(v) for v in rows[1]])
w, h = signal.freqz(b, a, worN=np.arange(1, 401) * np.pi / 400)
for name, values in (("magnitude.png", np.abs(h)), ("phase.png", np.angle(h))):
    figure = plt.figure(figsize=(6.4, 3.5), dpi=100)
    plt.plot(w / np.pi, values)
    figure.savefig(f"{sys.argv[2]}/{name}")
    plt.close(figure)
