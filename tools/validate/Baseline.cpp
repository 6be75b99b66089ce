#include "tools/validate/Baseline.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace validate {

namespace {

// Differences this small are floating noise, not a change of the analysis.
bool worse(const Total& now, double before) {
  if (std::isnan(now.value) || std::isnan(before)) return std::isnan(now.value) && !std::isnan(before);
  const double tolerance = 1e-9 + 1e-9 * std::fabs(before);
  switch (now.better) {
    case Total::Better::Higher: return now.value < before - tolerance;
    case Total::Better::Lower: return now.value > before + tolerance;
    case Total::Better::CloserToZero: return std::fabs(now.value) > std::fabs(before) + tolerance;
  }
  return false;
}

}  // namespace

std::optional<std::map<std::string, std::map<std::string, double>>> readBaseline(
    const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open baseline " + path.string();
    return std::nullopt;
  }
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    error = "baseline " + path.string() + " is not a JSON object";
    return std::nullopt;
  }
  std::map<std::string, std::map<std::string, double>> out;
  for (const auto& [section, totals] : json.items()) {
    if (!totals.is_object()) continue;
    for (const auto& [name, value] : totals.items())
      out[section][name] = value.is_number() ? value.get<double>() : std::nan("");
  }
  return out;
}

bool writeBaseline(const std::filesystem::path& path, const TotalsBySection& totals, std::string& error) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const auto& [section, list] : totals) {
    nlohmann::ordered_json s = nlohmann::ordered_json::object();
    for (const Total& t : list) {
      if (std::isnan(t.value))
        s[t.name] = nullptr;
      else
        s[t.name] = t.value;
    }
    json[section] = s;
  }
  // A developer tool's figures file in the source tree, no patient data: a
  // plain write, not the program's private-file writer.
  std::ofstream out(path, std::ios::trunc);
  if (!(out << json.dump(2) << '\n')) {
    error = "cannot write baseline " + path.string();
    return false;
  }
  return true;
}

std::vector<std::string> regressions(const TotalsBySection& current,
                                     const std::map<std::string, std::map<std::string, double>>& baseline) {
  std::vector<std::string> out;
  for (const auto& [section, list] : current) {
    const auto s = baseline.find(section);
    if (s == baseline.end()) continue;  // a new section has no baseline yet
    for (const Total& t : list) {
      const auto b = s->second.find(t.name);
      if (b == s->second.end()) continue;
      if (worse(t, b->second))
        out.push_back(section + "." + t.name + ": " + std::to_string(t.value) + " (baseline " +
                      std::to_string(b->second) + ")");
    }
  }
  return out;
}

}  // namespace validate
