#include "app/save/PatientRules.h"

#include "app/database/ECGFileRS.h"
#include "app/settings/PatientSettings.h"

namespace {
constexpr int kRememberedEntries = 20;
int DateNumber(const QDate& date) { return date.year() * 10000 + date.month() * 100 + date.day(); }
}  // namespace

int CompletedYears(const QDate& birth, const QDate& today) { return (DateNumber(today) - DateNumber(birth)) / 10000; }

int LeadingNumber(const QString& text) {
  int value = 0;
  for (const QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
    if (value > 100000) break;
    value = value * 10 + (c.unicode() - '0');
  }
  return value;
}

QDate BirthDateForAge(const QDate& shown, int age, const QDate& today) {
  const int year = today.year() - age;
  const QDate base = shown.isValid() ? shown : today;
  int day = base.day();
  const int lastDay = QDate(year, base.month(), 1).daysInMonth();
  if (day > lastDay) day = lastDay;
  return QDate(year, base.month(), day);
}

void RememberOptionItem(int option, const QString& value) {
  if (value.isEmpty()) return;
  QString stored[kRememberedEntries];
  for (int entry = 0; entry < kRememberedEntries; ++entry) {
    GetOptionItemValueSetting(option, entry, stored[entry]);
    if (stored[entry] == value) return;
  }
  for (int entry = kRememberedEntries - 1; entry > 0; --entry) SetOptionItemValueSetting(option, entry, stored[entry - 1]);
  SetOptionItemValueSetting(option, 0, value);
}

bool IdBelongsToAnotherPatient(const QString& rowName, const QString& rowGender, const QString& name,
                               const QString& gender) {
  if (rowName != name && !rowName.isEmpty()) return true;
  return rowGender != gender;
}

QString IdTakenText(const QString& rowName, const QString& rowGender, const QString& name, const QString& gender) {
  auto shown = [](const QString& text) { return text.isEmpty() ? QStringLiteral("（空欄）") : QStringLiteral("「%1」").arg(text); };
  QString text = kIdTakenMessage;
  if (rowName != name && !rowName.isEmpty())
    text += QStringLiteral("\n氏名が違います：登録済み%1、入力%2").arg(shown(rowName), shown(name));
  if (rowGender != gender) text += QStringLiteral("\n性別が違います：登録済み%1、入力%2").arg(shown(rowGender), shown(gender));
  return text + QStringLiteral("\n同じ患者であれば「ID 検索」で登録済みの患者情報を読み込んでください。");
}

std::optional<StoredPatient> FindStoredPatient(const QString& patientId) {
  tavrin::database::CECGFileRS rs;
  rs.SetFilter(QStringLiteral("patient_id = ?"), {patientId});
  rs.SetSort(QStringLiteral("ecg_file_id"));
  if (!rs.Open()) return std::nullopt;
  if (rs.IsEOF()) {
    rs.Close();
    return std::nullopt;
  }
  StoredPatient patient;
  patient.name = rs.m_patient_name;
  patient.age = rs.m_patient_age;
  patient.gender = rs.m_patient_gender;
  patient.id = rs.m_patient_id;
  patient.clinicNo = rs.m_patient_clinic_no;
  patient.hospitalNo = rs.m_patient_hospital_no;
  patient.item1 = rs.m_patient_item1;
  patient.item2 = rs.m_patient_item2;
  if (!rs.m_patient_birthday.IsNull() && rs.m_patient_birthday.Value().isValid())
    patient.birthday = rs.m_patient_birthday.Value().date();
  rs.Close();
  return patient;
}
