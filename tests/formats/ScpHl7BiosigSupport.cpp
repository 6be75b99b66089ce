#include "tests/formats/ScpHl7BiosigSupport.h"

#include <cstdlib>
#include <sstream>

#include "tests/formats/FormatTestSupport.h"

namespace formattest {

namespace {

// The text after `"key"` up to the end of its line in save2gdf's JSON header.
std::string jsonValue(const std::string& json, const std::string& key) {
    const size_t at = json.find("\"" + key + "\"");
    if (at == std::string::npos) return std::string();
    const size_t colon = json.find(':', at);
    const size_t end = json.find_first_of(",\n", colon);
    std::string value = json.substr(colon + 1, end - colon - 1);
    const size_t first = value.find_first_not_of(" \t\"");
    const size_t last = value.find_last_not_of(" \t\"");
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream stream(line);
    std::string cell;
    while (std::getline(stream, cell, ',')) {
        if (!cell.empty() && cell.back() == '\r') cell.pop_back();
        if (cell.size() >= 2 && cell.front() == '"') cell = cell.substr(1, cell.size() - 2);
        cells.push_back(cell);
    }
    return cells;
}

}  // namespace

bool ToolAvailable(const std::string& program) {
    return RunProgram({"sh", "-c", "command -v " + program}) == 0;
}

bool PythonModulesAvailable(const std::vector<std::string>& modules) {
    std::string imports;
    for (const std::string& module : modules) imports += "import " + module + "\n";
    return RunProgram({kSystemPython, "-c", imports}) == 0;
}

int RunFixtureScript(const std::string& script, const std::vector<std::string>& arguments, std::string* output) {
    std::vector<std::string> command = {kSystemPython, std::string(FORMATS_TEST_DIR) + "/fixtures/" + script};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram(command, output);
}

std::optional<BiosigSignal> ReadWithBiosig(const std::string& path, std::string* problem) {
    std::string json;
    const int headerStatus = RunProgram({"save2gdf", "-JSON", path}, &json);
    TempDir folder;
    const std::string csv = folder.file("signal.csv");
    std::string output;
    const int dataStatus = RunProgram({"save2gdf", "-CSV", path, csv}, &output);
    if (headerStatus != 0 || dataStatus != 0) {
        if (problem != nullptr) *problem = json + output;
        return std::nullopt;
    }
    BiosigSignal signal;
    signal.type = jsonValue(json, "TYPE");
    signal.sampleRate = std::atof(jsonValue(json, "Samplingrate").c_str());
    std::stringstream lines(ReadText(csv));
    std::string line;
    if (!std::getline(lines, line)) {
        if (problem != nullptr) *problem = "empty CSV export\n" + json + output;
        return std::nullopt;
    }
    for (std::string label : splitCsv(line)) {
        const size_t unit = label.find(" [");
        signal.labels.push_back(unit == std::string::npos ? label : label.substr(0, unit));
    }
    signal.channels.resize(signal.labels.size());
    while (std::getline(lines, line)) {
        const std::vector<std::string> cells = splitCsv(line);
        for (size_t c = 0; c < cells.size() && c < signal.channels.size(); ++c)
            signal.channels[c].push_back(std::atof(cells[c].c_str()));
    }
    return signal;
}

}  // namespace formattest
