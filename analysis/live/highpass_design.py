#!/usr/bin/env python3
"""Designs the baseline high-pass FIR tables (codes 14 to 18) and prints them as C++.

Each table is a unit impulse at the centre minus a symmetric low-pass kernel, in Q15, run on
delay lines decimated by 8 at 500 samples per second (62.5 per second seen by the kernel).
The low-pass half-kernel g[0..K] is the weighted least-squares solution that
  - minimises the kernel's energy above twice the corner (the high-pass's pass band, weights
    re-balanced by Lawson's rule towards equal ripple), a small weight on its deviation from
    unity well below the corner, and its second differences (a smooth kernel),
  - meets exactly: the corner (high-pass magnitude 1/sqrt(2)), the DC sum, the centre and
    centre-neighbour values and the four outermost taps fixed for the code,
then is rounded to integers with the rounding remainder put back on the taps whose rounding
error pointed the other way, so the integer sum is exact.
Run: python3 highpass_design.py > HighPassTables.h
"""
import math
import sys

DECIMATED_RATE = 62.5

# code: (taps, corner Hz, centre, neighbour, outermost four taps from the end inward, tap sum)
CODES = {
    14: (351, 0.16, 32645, -123, (-47, -48, -48, -49), -5),
    15: (251, 0.25, 32564, -204, (-31, -32, -33, -35), -264),
    16: (221, 0.32, 32503, -265, (-14, -16, -17, -18), -281),
    17: (211, 0.50, 32336, -431, (80, 80, 80, 79), -250),
    18: (171, 0.67, 32174, -594, (64, 67, 69, 71), 24),
}


SEGMENTS = 16
LAWSON_ROUNDS = 12
LOW_WEIGHT = 0.05
SMOOTH_WEIGHT = 1000.0


def integral_cos(n, a, b):
    if n == 0:
        return b - a
    return (math.sin(n * b) - math.sin(n * a)) / n


def solve(matrix, rhs):
    n = len(rhs)
    m = [row[:] + [rhs[i]] for i, row in enumerate(matrix)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(m[r][col]))
        m[col], m[pivot] = m[pivot], m[col]
        p = m[col][col]
        for r in range(col + 1, n):
            f = m[r][col] / p
            if f:
                row, prow = m[r], m[col]
                for c in range(col, n + 1):
                    row[c] -= f * prow[c]
    x = [0.0] * n
    for r in range(n - 1, -1, -1):
        s = m[r][n] - sum(m[r][c] * x[c] for c in range(r + 1, n))
        x[r] = s / m[r][r]
    return x


def response(half, f):
    w = 2 * math.pi * f / DECIMATED_RATE
    g = half[0] + 2 * sum(half[k] * math.cos(k * w) for k in range(1, len(half)))
    return 1.0 - g / 32768.0


def design(code):
    taps, corner, centre, neighbour, outer, tap_sum = CODES[code]
    K = (taps - 1) // 2
    n = K + 1
    scale = [1.0] + [2.0] * K
    wc = 2 * math.pi * corner / DECIMATED_RATE
    ws = 2 * wc
    wp = 0.4 * wc
    # Pass band of the high-pass split into segments whose weights are re-balanced (Lawson) so
    # the ripple ends up spread evenly instead of piling up next to twice the corner.
    edges = [ws + (math.pi - ws) * (i / SEGMENTS) ** 2 for i in range(SEGMENTS + 1)]

    def band_form(a, b):
        return [[scale[i] * scale[j] * 0.5 * (integral_cos(i - j, a, b) + integral_cos(i + j, a, b))
                 for j in range(n)] for i in range(n)]

    segment_forms = [band_form(edges[s], edges[s + 1]) for s in range(SEGMENTS)]
    low_form = band_form(0.0, wp)
    low_target = [scale[i] * integral_cos(i, 0.0, wp) * 32768.0 for i in range(n)]
    # Second differences of the half-kernel: keeps it smooth up to the fixed outer taps.
    smooth = [[0.0] * n for _ in range(n)]
    for k in range(1, K):
        for a, ca in ((k - 1, 1), (k, -2), (k + 1, 1)):
            for b, cb in ((k - 1, 1), (k, -2), (k + 1, 1)):
                smooth[a][b] += ca * cb
    rows, rhs = [], []

    def fix(k, value):
        row = [0.0] * n
        row[k] = 1.0
        rows.append(row)
        rhs.append(float(value))

    fix(0, 32768 - centre)
    fix(1, -neighbour)
    for i, v in enumerate(outer):
        fix(K - i, -v)
    rows.append(scale[:])
    rhs.append(float(32768 - tap_sum))
    rows.append([scale[k] * math.cos(k * wc) for k in range(n)])
    rhs.append((1.0 - 1.0 / math.sqrt(2.0)) * 32768.0)
    m = len(rows)
    weights = [1.0] * SEGMENTS
    for _ in range(LAWSON_ROUNDS):
        size = n + m
        kkt = [[0.0] * size for _ in range(size)]
        vec = [0.0] * size
        for i in range(n):
            row = kkt[i]
            for j in range(n):
                row[j] = (sum(weights[s] * segment_forms[s][i][j] for s in range(SEGMENTS))
                          + LOW_WEIGHT * low_form[i][j] + SMOOTH_WEIGHT * smooth[i][j])
            vec[i] = LOW_WEIGHT * low_target[i]
        for r in range(m):
            for j in range(n):
                kkt[n + r][j] = rows[r][j]
                kkt[j][n + r] = rows[r][j]
            vec[n + r] = rhs[r]
        x = solve(kkt, vec)[:n]
        errors = []
        for s in range(SEGMENTS):
            a, b = edges[s], edges[s + 1]
            errors.append(max(abs(response(x, (a + (b - a) * t / 8) * DECIMATED_RATE / (2 * math.pi)) - 1)
                              for t in range(9)))
        total = sum(weights[s] * errors[s] for s in range(SEGMENTS))
        weights = [weights[s] * errors[s] / total * SEGMENTS for s in range(SEGMENTS)]
    half = [int(round(v)) for v in x]
    fixed = {0, 1, K, K - 1, K - 2, K - 3}
    remainder = (32768 - tap_sum - half[0]) // 2 - sum(half[1:])
    order = sorted((k for k in range(n) if k not in fixed),
                   key=lambda k: (half[k] - x[k]) * (1 if remainder > 0 else -1))
    for k in order[:abs(remainder)]:
        half[k] += 1 if remainder > 0 else -1
    table = [-v for v in reversed(half[1:])] + [32768 - half[0]] + [-v for v in half[1:]]
    assert len(table) == taps and sum(table) == tap_sum
    return table, half


def main():
    out = sys.stdout
    report = sys.stderr
    out.write("#pragma once\n// Generated by highpass_design.py: baseline high-pass FIR tables (Q15, symmetric).\n"
              "#include <array>\n#include <cstdint>\n\nnamespace brennix::live {\n\n")
    for code in sorted(CODES):
        taps, corner = CODES[code][0], CODES[code][1]
        table, half = design(code)
        at_corner = abs(response(half, corner))
        band = [abs(response(half, corner * 2 + i * (DECIMATED_RATE / 2 - 2 * corner) / 400))
                for i in range(401)]
        report.write(f"code {code}: |H(corner)| = {at_corner:.4f}, pass band {min(band):.4f}..{max(band):.4f},"
                     f" DC {sum(table) / 32768:.5f}\n")
        out.write(f"// code {code}: {taps} taps, corner {corner} Hz\n")
        out.write(f"constexpr std::array<int32_t, {taps}> kHighPass{code} = {{\n")
        for i in range(0, taps, 12):
            out.write("    " + ", ".join(str(v) for v in table[i:i + 12]) + ",\n")
        out.write("};\n\n")
    out.write("}  // namespace brennix::live\n")


if __name__ == "__main__":
    main()
