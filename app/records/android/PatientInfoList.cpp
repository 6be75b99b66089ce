#include "app/records/android/PatientInfoList.h"

#include "app/database/ECGFileRS.h"
#include "app/review/StringTable.h"
#include "app/xml/XmlDocument.h"

using tavrin::database::CECGFileRS;

namespace {

constexpr int kMaleText = 61464;
constexpr int kFemaleText = 61491;

}  // namespace

bool WritePatientInfoList(const std::filesystem::path& path, tavrin::database::CDatabase* database) {
  CXmlDocument document;
  document.SetDocument("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");  // no element yet: not well formed
  document.AddElement("PatInfo");
  document.EnterElement();
  CECGFileRS rs(database);
  rs.SetSort(QStringLiteral("check_date DESC"));
  if (rs.Open()) {
    const QString male = LoadString(kMaleText);
    const QString female = LoadString(kFemaleText);
    for (; !rs.IsEOF(); rs.MoveNext()) {
      if (rs.m_patient_id.Value().isEmpty()) continue;
      document.AddElement("Patient");
      if (!document.EnterElement()) continue;
      const QString& gender = rs.m_patient_gender.Value();
      document.AddElement("ID", rs.m_patient_id.Value().toUtf8().constData());
      document.AddElement("Age", rs.m_patient_age.Value().toUtf8().constData());
      document.AddElement("Name", rs.m_patient_name.Value().toUtf8().constData());
      document.AddElement("Gender", gender == male ? "0" : gender == female ? "1" : "2");
      document.AddElement("Birthday");
      const QDate birthday = rs.m_patient_birthday.Value().date();
      const bool aged = !rs.m_patient_age.Value().isEmpty();
      const bool valid = !rs.m_patient_birthday.IsNull() && birthday.isValid();
      document.SetAttribute("Year", aged ? (valid ? birthday.year() : -1) : 1900);
      document.SetAttribute("Month", aged ? (valid ? birthday.month() : -1) : 1);
      document.SetAttribute("Day", aged ? (valid ? birthday.day() : -1) : 1);
      document.LeaveElement();
    }
    rs.Close();
  }
  document.LeaveElement();
  return document.SaveFile(path.c_str());
}
