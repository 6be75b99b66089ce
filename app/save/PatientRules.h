#pragma once
// The rules of the patient dialog that do not depend on its widgets.

#include <QDate>
#include <QString>

#include <optional>

// Completed years from birth to today: (today as yyyymmdd - birth as
// yyyymmdd) / 10000; negative before the birth.
int CompletedYears(const QDate& birth, const QDate& today);

// The decimal number the text's leading digits form; 0 when it has none.
int LeadingNumber(const QString& text);

// The birth date for an age typed today: the year today's year less the age,
// month and day kept (29 February becomes 28 February in a common year).
QDate BirthDateForAge(const QDate& shown, int age, const QDate& today);

// Puts a value at the top of free field option's 20 remembered entries
// (0 or 1), moving the others down and dropping the 20th; a value already
// among them, or an empty one, leaves the list as it is.
void RememberOptionItem(int option, const QString& value);

// Whether a stored row for the same ID belongs to another patient: another
// name (the row's name not empty) or another gender.
bool IdBelongsToAnotherPatient(const QString& rowName, const QString& rowGender, const QString& name,
                               const QString& gender);

inline const QString kIdTakenMessage = QStringLiteral("このIDはすでに登録されています！");

// The refusal of such an ID: kIdTakenMessage, then one line for each field
// that differs (name, gender) with the stored and the entered text, then how
// to take the stored patient's data instead.
QString IdTakenText(const QString& rowName, const QString& rowGender, const QString& name, const QString& gender);

// The first ecg_file row of a patient ID (bound parameter, lowest row id).
struct StoredPatient {
  QString name, age, gender, id, clinicNo, hospitalNo, item1, item2;
  QDate birthday;  // invalid when the row has none
};
// Nothing when there is no row or the table cannot be opened.
std::optional<StoredPatient> FindStoredPatient(const QString& patientId);
