#pragma once
// Natural cubic spline through knots at strictly increasing positions; the baseline removal
// draws one through the sample values at the QRS onsets of a lead.
#include <cstdint>
#include <vector>

#include "analysis/BrennixExport.h"

struct SplineKnot {
  int16_t value = 0;
  uint32_t position = 0;
};

class BRENNIX_API CCubicSpline {
 public:
  CCubicSpline() = default;
  virtual ~CCubicSpline() = default;

  // Appends a knot; false, nothing added, unless the position lies after the last knot's.
  bool addPoint(int16_t value, uint32_t position);
  // Solves for the second derivatives (zero at both ends). Always true.
  bool calcCoefficients();
  // The spline at a position. A negative segment searches for the segment that holds the
  // position (0 when none does); otherwise the segment index is used, capped at knots - 2.
  double getValue(uint32_t position, int segment) const;
  // Empties both vectors, keeping their storage.
  void clear();

  const std::vector<double>& coefficients() const { return secondDerivatives; }
  const std::vector<SplineKnot>& points() const { return knots; }

 private:
  std::vector<double> secondDerivatives;  // one per knot
  std::vector<SplineKnot> knots;
};
