#pragma once
// Reading our SCP-ECG and HL7 annotated-ECG files with biosig's save2gdf, an
// independent reader: its header (JSON) and its samples (CSV export).
#include <optional>
#include <string>
#include <vector>

namespace formattest {

struct BiosigSignal {
    std::string type;                          // biosig's name of the format read
    double sampleRate = 0;
    std::vector<std::string> labels;           // channel labels, as biosig names them
    std::vector<std::vector<double>> channels; // samples per channel, physical units (uV)
};

// True when the program can be started.
bool ToolAvailable(const std::string& program);

// The system's Python, which has the Debian packages the fixture scripts use
// (python3-lxml, python3-pydicom).
inline const std::string kSystemPython = "/usr/bin/python3";
// True when the system's Python can import every module named.
bool PythonModulesAvailable(const std::vector<std::string>& modules);
// Runs a script of tests/formats/fixtures with the system's Python; its exit
// status, its output in `output`.
int RunFixtureScript(const std::string& script, const std::vector<std::string>& arguments, std::string* output);

// The file as save2gdf reads it; nullopt (with the tool's output in `problem`)
// when it cannot read it.
std::optional<BiosigSignal> ReadWithBiosig(const std::string& path, std::string* problem = nullptr);

}  // namespace formattest
