#pragma once
// The totals kept in the repository and the check that a run is not worse than them.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/validate/ValidationSection.h"

namespace validate {

// section name -> its totals
using TotalsBySection = std::map<std::string, std::vector<Total>>;

// std::nullopt when the file is missing or unreadable (message in error).
std::optional<std::map<std::string, std::map<std::string, double>>> readBaseline(
    const std::filesystem::path& path, std::string& error);
bool writeBaseline(const std::filesystem::path& path, const TotalsBySection& totals, std::string& error);

// One line per total that got worse than the baseline (beyond floating noise).
std::vector<std::string> regressions(const TotalsBySection& current,
                                     const std::map<std::string, std::map<std::string, double>>& baseline);

}  // namespace validate
