#pragma once
// Android-like ECG records for the tests, written with the program's own XML
// class the way the tablet lays them out.

#include "app/xml/XmlDocument.h"

#include <cstdint>
#include <string>
#include <vector>

struct AndroidRecordFields {
  std::string id = "P-001";
  std::string age = "63";
  std::string name = "山田 太郎";
  int gender = 0;
  int recordSecond = 10;
  int birthYear = 1960, birthMonth = 4, birthDay = 15;
  int checkYear = 2024, checkMonth = 3, checkDay = 9, checkHour = 14, checkMinute = 5, checkSecond = 7;
  int fnotch = 1, fhp = 14, flp = 3;
  std::vector<int> samplesPerLead = std::vector<int>(12, -1);  // -1: recordSecond x 500; -2: no channel
  int templateValues = 600;
  bool withDmData = true;
  bool withParameter = true;
  bool withPatient = true;
  int code1 = 1;
  std::string resCode = "洞調律\n正常心電図";
  std::string minnesota = "1-2-3 4-1";
};

// Sample value of lead at index: a ramp that differs per lead, with negatives.
inline int16_t SampleValue(int lead, int index) { return static_cast<int16_t>((index * 7 + lead * 1000) % 4001 - 2000); }
inline int16_t TemplateValue(int lead, int index) { return static_cast<int16_t>(lead * 10 - index); }

inline std::string ValuesText(int count, int lead, bool templateBeat) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += i % 2 ? "\n" : " ";
    text += std::to_string(templateBeat ? TemplateValue(lead, i) : SampleValue(lead, i));
  }
  return text;
}

inline std::string BuildAndroidXml(const AndroidRecordFields& fields) {
  CXmlDocument document;
  document.SetDocument("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
  document.AddElement("ECG");
  document.SetAttribute("FNotch", fields.fnotch);
  document.SetAttribute("FHP", fields.fhp);
  document.SetAttribute("FLP", fields.flp);
  document.EnterElement();
  if (fields.withPatient) {
    document.AddElement("Patient");
    document.EnterElement();
    document.AddElement("ID", fields.id.c_str());
    document.AddElement("Age", fields.age.c_str());
    document.AddElement("Name", fields.name.c_str());
    document.AddElement("Gender", std::to_string(fields.gender).c_str());
    document.AddElement("RecordSecond", std::to_string(fields.recordSecond).c_str());
    document.AddElement("Birthday");
    document.SetAttribute("Year", fields.birthYear);
    document.SetAttribute("Month", fields.birthMonth);
    document.SetAttribute("Day", fields.birthDay);
    document.AddElement("CheckTime");
    document.SetAttribute("Year", fields.checkYear);
    document.SetAttribute("Month", fields.checkMonth);
    document.SetAttribute("Day", fields.checkDay);
    document.SetAttribute("Hour", fields.checkHour);
    document.SetAttribute("Minute", fields.checkMinute);
    document.SetAttribute("Second", fields.checkSecond);
    document.LeaveElement();
  }
  for (int lead = 0; lead < 12; ++lead) {
    const int count = fields.samplesPerLead[lead] == -1 ? fields.recordSecond * 500 : fields.samplesPerLead[lead];
    if (count < 0) continue;
    document.AddElement(("Ch" + std::to_string(lead)).c_str(), ValuesText(count, lead, false).c_str());
  }
  if (fields.withDmData) {
    document.AddElement("DMData");
    document.SetAttribute("PStart", 101);
    document.SetAttribute("PEnd", 152);
    document.SetAttribute("QRSStart", 190);
    document.SetAttribute("QRSEnd", 236);
    document.SetAttribute("TEnd", 402);
    document.EnterElement();
    for (int lead = 0; lead < 12; ++lead)
      document.AddElement(("Ch" + std::to_string(lead)).c_str(),
                          ValuesText(lead == 3 ? 1200 : fields.templateValues, lead, true).c_str());
    document.LeaveElement();
  }
  if (fields.withParameter) {
    document.AddElement("Parameter");
    const std::pair<const char*, int> values[] = {
        {"AnalysisState", 1}, {"PWidth", 50}, {"PExist", 1}, {"HeartRate", 72}, {"PRInterval", 160},
        {"QRSDuration", 90},  {"QTD", 380},   {"QTC", 410},  {"PAxis", 45},     {"QRSAxis", 60},
        {"TAxis", 30},        {"RV5SV1", 2850}, {"R_AVL", 620}, {"S_V3", -1100},
    };
    for (const auto& [name, value] : values) document.SetAttribute(name, value);
  }
  document.AddElement("ResCode", fields.resCode.c_str());
  document.SetAttribute("Code1", fields.code1);
  document.AddElement("MinnesotaCode", fields.minnesota.c_str());
  return document.Text();
}
