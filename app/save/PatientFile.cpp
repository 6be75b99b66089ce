#include "app/save/PatientFile.h"

#include "app/controls/TextConversions.h"
#include "app/save/SafeFileName.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

QString DecodeValue(const std::string& bytes) {
  QString text;
  const QByteArray raw = QByteArray::fromStdString(bytes);
  const QString utf8 = QString::fromUtf8(raw);
  if (utf8.toUtf8() == raw) {
    text = utf8;
  } else if (const auto converted = Cp932ToUtf8(bytes)) {
    text = QString::fromStdString(*converted);
  } else {
    text = utf8;
  }
  return text.left(255);
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::filesystem::path PatientFilePath(const std::filesystem::path& folder, const QString& patientId) {
  return folder / (SafeFileNameComponent(patientId) + QStringLiteral(".ini")).toStdString();
}

std::optional<PatientFileEntry> ReadPatientFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream input(file, std::ios::binary);
  if (!input) return std::nullopt;
  PatientFileEntry entry;
  bool inSection = false;
  std::string line;
  while (std::getline(input, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      inSection = Trim(line.substr(1, line.find(']') - 1)) == "PATIENT_INFO";
      continue;
    }
    if (!inSection) continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = Trim(line.substr(0, equals));
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = Trim(line.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    const QString text = DecodeValue(value);
    if (key == "name") entry.name = text;
    else if (key == "age") entry.age = text;
    else if (key == "gender") entry.gender = text;
    else if (key == "clinic_no") entry.clinicNo = text;
    else if (key == "hosp_no") entry.hospitalNo = text;
    else if (key == "item1") entry.item1 = text;
    else if (key == "item2") entry.item2 = text;
  }
  return entry;
}
