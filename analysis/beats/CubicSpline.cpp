/*
 * Collects knots, solves a tridiagonal system for the second derivative at each knot, and
 * evaluates the cubic between two neighbouring knots. All knots have to be added before
 * calcCoefficients, and getValue reads the result of both steps. clear makes the object ready for
 * the next curve.
 */
#include "analysis/beats/CubicSpline.h"

#include <cstddef>

bool CCubicSpline::addPoint(int16_t value, uint32_t position) {
  // Strictly rising positions keep every knot distance above zero; the solver and getValue both
  // divide by it.
  if (!knots.empty() && position <= knots.back().position) return false;
  knots.push_back({value, position});
  return true;
}

bool CCubicSpline::calcCoefficients() {
  const size_t n = knots.size();
  secondDerivatives.assign(n, 0.0);
  if (n < 3) return true;  // one or two knots: a constant or a straight line
  std::vector<double> a(n), r(n, 0.0), c(n), q(n);
  a[0] = 0.0;
  // Weight 1 here removes the link to the knot before, and r is 0, so the last second derivative
  // comes out as 0; a[0] = 0 does the same at the start.
  a[n - 1] = 1.0;
  for (size_t i = 1; i + 1 < n; ++i) {
    const double hPrev = static_cast<double>(knots[i].position) - knots[i - 1].position;
    const double h = static_cast<double>(knots[i + 1].position) - knots[i].position;
    a[i] = h / (hPrev + h);
    const double slope = (static_cast<double>(knots[i + 1].value) - knots[i].value) / h;
    const double slopePrev = (static_cast<double>(knots[i].value) - knots[i - 1].value) / hPrev;
    r[i] = 6.0 * (slope - slopePrev) / (hPrev + h);
  }
  c[0] = a[0] / 2.0;
  q[0] = r[0] / 2.0;
  for (size_t i = 1; i < n; ++i) {
    // Cannot reach zero: the weights lie between 0 and 1 and c stays below 1, so the denominator
    // stays above 1.
    const double denominator = 2.0 - (1.0 - a[i]) * c[i - 1];
    c[i] = a[i] / denominator;
    q[i] = (r[i] - (1.0 - a[i]) * q[i - 1]) / denominator;
  }
  secondDerivatives[n - 1] = q[n - 1];
  for (size_t i = n - 1; i-- > 0;) secondDerivatives[i] = q[i] - c[i] * secondDerivatives[i + 1];
  return true;
}

double CCubicSpline::getValue(uint32_t position, int segment) const {
  const size_t n = knots.size();
  if (n == 0) return 0.0;
  if (n == 1) return knots[0].value;
  size_t k = 0;
  if (segment < 0) {
    for (size_t i = 0; i + 1 < n; ++i) {
      if (knots[i].position <= position && position <= knots[i + 1].position) {
        k = i;
        break;
      }
    }
  } else {
    k = static_cast<size_t>(segment);
    if (k > n - 2) k = n - 2;
  }
  // Missing second derivatives count as 0, which turns the segment into a straight line.
  const double mk = k < secondDerivatives.size() ? secondDerivatives[k] : 0.0;
  const double mk1 = k + 1 < secondDerivatives.size() ? secondDerivatives[k + 1] : 0.0;
  const double x = position;
  const double xk = knots[k].position;
  const double xk1 = knots[k + 1].position;
  const double h = xk1 - xk;
  const double u = x - xk;
  const double w = xk1 - x;
  const double yk = knots[k].value;
  const double yk1 = knots[k + 1].value;
  // The textbook form regrouped as M w (w^2 - h^2) / 6 + y w: the same polynomial, but exact at
  // the knots, so a knot's own sample is removed to exactly zero.
  return (mk * w * (w * w - h * h) / 6.0 + mk1 * u * (u * u - h * h) / 6.0 + yk * w + yk1 * u) / h;
}

void CCubicSpline::clear() {
  secondDerivatives.clear();
  knots.clear();
}
