// ChangePatientInfo and ChangeAnalysisResult: rewrite parts of an existing
// resting_ecg file. The new document goes to a fresh file beside the old one,
// which replaces it only once it is complete, so a failed write never costs
// the record.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "formats/common/TextField.h"
#include "formats/common/UtilityClass.h"
#include "formats/xml/RestingEcgNames.h"
#include "formats/xml/XmlNodes.h"

using namespace xmlnodes;
using namespace restingecg;

namespace {

// Saves the tree to a temporary file beside the file path names (through any
// symbolic link, which stays a link), then renames it over that file,
// keeping its permission bits.
bool replaceFile(const char* linkOrPath, mxml_node_t* tree) {
    std::error_code resolveError;
    const std::string resolved = std::filesystem::canonical(linkOrPath, resolveError).string();
    if (resolveError) return false;
    const char* path = resolved.c_str();
    struct stat old {};
    if (::stat(path, &old) != 0) return false;
    // Beside the record, so the rename stays on one file system; a short name
    // so a record with a long name can still be patched.
    const std::string temporary =
        (std::filesystem::path(path).parent_path() / ".velquor-patch-XXXXXX").string();
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) return false;
    ::fchmod(descriptor, old.st_mode & 07777);
    std::FILE* file = ::fdopen(descriptor, "w");
    if (file == nullptr) {
        ::close(descriptor);
        ::unlink(name.data());
        return false;
    }
    bool ok = SaveLoaded(tree, file);
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = std::rename(name.data(), path) == 0;
    if (!ok) ::unlink(name.data());
    return ok;
}

// Loads, edits and saves back; false when the file cannot be read, does not
// parse, or cannot be rewritten.
bool patchDocument(const char* path, const std::function<void(mxml_node_t*)>& edit) {
    const std::optional<Document> document = LoadOpaqueFile(path);
    if (!document || document->get() == nullptr) return false;
    edit(document->get());
    return replaceFile(path, document->get());
}

template <size_t N>
std::string fieldText(const char (&field)[N]) {
    return XmlSafeText(field, BoundedLength(field));
}

void setTextIfPresent(mxml_node_t* group, const char* name, const std::string& text) {
    if (mxml_node_t* element = Find(group, name)) SetText(element, text);
}

void setValueAndUnit(mxml_node_t* group, const char* name, int32_t value, const char* unit) {
    mxml_node_t* element = Find(group, name);
    if (element == nullptr) return;
    SetValue(element, value);
    mxmlElementSetAttr(element, "unit", unit);
}

void rewritePatient(mxml_node_t* tree, const PatientInformation& info) {
    mxml_node_t* group = Find(tree, "patient_information");
    if (group == nullptr) return;
    setTextIfPresent(group, "patient_id", fieldText(info.patient_id));
    setTextIfPresent(group, "patient_name", fieldText(info.patient_name));
    setTextIfPresent(group, "patient_last_name", fieldText(info.patient_last_name));
    setValueAndUnit(group, "patient_age", info.patient_age,
                    CUtilityClass::CodeToText(Vocabulary::AgeUnit, info.patient_age_unit));
    setValueAndUnit(group, "patient_height", info.patient_height,
                    CUtilityClass::CodeToText(Vocabulary::HeightUnit, info.patient_height_unit));
    setValueAndUnit(group, "patient_weight", info.patient_weight,
                    CUtilityClass::CodeToText(Vocabulary::WeightUnit, info.patient_weight_unit));
    setValueAndUnit(group, "low_pressure", info.low_pressure,
                    CUtilityClass::CodeToText(Vocabulary::PressureUnit, info.low_pressure_unit));
    setValueAndUnit(group, "high_pressure", info.high_pressure,
                    CUtilityClass::CodeToText(Vocabulary::PressureUnit, info.high_pressure_unit));
    const DateInfo& birthday = info.patient_birthday;
    setTextIfPresent(group, "patient_birthday",
                     CUtilityClass::FormatDate(birthday.year, birthday.month, birthday.day));
    setTextIfPresent(group, "patient_sex", CUtilityClass::CodeToText(Vocabulary::Sex, info.patient_sex));
    setTextIfPresent(group, "patient_race", CUtilityClass::CodeToText(Vocabulary::Race, info.patient_race));
}

void rewriteMeasurements(mxml_node_t* tree, const AnalysisMeasurements& m) {
    mxml_node_t* group = Find(tree, "analysis_measurements");
    if (group == nullptr) return;
    setTextIfPresent(group, "p_exist", m.p_exist ? "true" : "false");
    for (size_t i = 0; i < std::size(kGlobalMeasurements); ++i) {
        if (mxml_node_t* element = Find(group, kGlobalMeasurements[i].name))
            SetValue(element, m.*kGlobalMeasurementFields[i]);
    }
}

void rewriteWavePosition(mxml_node_t* tree, const LeadWavePos& position) {
    mxml_node_t* group = Find(tree, "global_wave_position");
    if (group == nullptr) return;
    for (int k = 0; k < 5; ++k) {
        if (mxml_node_t* element = Find(group, kWaveNames[k])) SetValue(element, position.*kWaveFields[k]);
    }
}

void setStatement(mxml_node_t* element, const AnalysisDiagnosis& entry) {
    mxmlElementSetAttr(element, "code", CUtilityClass::DecimalText(entry.code));
    SetText(element, fieldText(entry.text));
}

void rewriteStatements(mxml_node_t* tree, const AnalysisDiagnosis* diagnosis, int32_t count) {
    mxml_node_t* group = Find(tree, "analysis_diagnosis");
    if (group == nullptr) return;
    std::vector<mxml_node_t*> existing;
    for (mxml_node_t* element = Find(group, "classify"); element != nullptr;
         element = FindNext(element, group, "conclusion"))
        existing.push_back(element);
    const size_t wanted = static_cast<size_t>(std::clamp(count, 0, kStatementCount));
    for (size_t i = 0; i < std::min(wanted, existing.size()); ++i) setStatement(existing[i], diagnosis[i]);
    // Last first: an element nested in an earlier one goes before its parent.
    for (size_t i = existing.size(); i > wanted; --i) mxmlDelete(existing[i - 1]);
    for (size_t i = existing.size(); i < wanted; ++i) {
        if (mxml_node_t* element = mxmlNewElement(group, "conclusion")) setStatement(element, diagnosis[i]);
    }
}

}  // namespace

bool ChangePatientInfo(const char* path, const PatientInformation* info) {
    try {
        return patchDocument(path, [&](mxml_node_t* tree) {
            if (info != nullptr) rewritePatient(tree, *info);
        });
    } catch (...) {
        return false;
    }
}

bool ChangeAnalysisResult(const char* path, const AnalysisDiagnosis* diagnosis, int32_t count,
                          const AnalysisMeasurements* measurements, const LeadWavePos* wavePos,
                          bool changeMeasurements) {
    try {
        return patchDocument(path, [&](mxml_node_t* tree) {
            if (changeMeasurements) {
                if (measurements != nullptr) rewriteMeasurements(tree, *measurements);
                if (wavePos != nullptr) rewriteWavePosition(tree, *wavePos);
            }
            if (diagnosis != nullptr) rewriteStatements(tree, diagnosis, count);
        });
    } catch (...) {
        return false;
    }
}
