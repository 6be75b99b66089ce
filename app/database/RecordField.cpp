#include "app/database/RecordField.h"

namespace tavrin::database {

template <>
QVariant RecordField<int32_t>::ToVariant() const {
  return null_ ? QVariant(QMetaType(QMetaType::Int)) : QVariant(static_cast<int>(value_));
}
template <>
void RecordField<int32_t>::FromVariant(const QVariant& value) {
  // Wide integers arrive as 64-bit values; the column is 32-bit.
  value_ = static_cast<int32_t>(static_cast<uint32_t>(value.toLongLong()));
}
template <>
QMetaType RecordField<int32_t>::Type() const {
  return QMetaType(QMetaType::Int);
}

template <>
QVariant RecordField<float>::ToVariant() const {
  return null_ ? QVariant(QMetaType(QMetaType::Double)) : QVariant(static_cast<double>(value_));
}
template <>
void RecordField<float>::FromVariant(const QVariant& value) {
  value_ = static_cast<float>(value.toDouble());
}
template <>
QMetaType RecordField<float>::Type() const {
  return QMetaType(QMetaType::Double);
}

template <>
QVariant RecordField<QString>::ToVariant() const {
  return null_ ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value_);
}
template <>
void RecordField<QString>::FromVariant(const QVariant& value) {
  value_ = value.toString();
}
template <>
QMetaType RecordField<QString>::Type() const {
  return QMetaType(QMetaType::QString);
}

template <>
QVariant RecordField<QDateTime>::ToVariant() const {
  if (null_ || !value_.isValid()) return QVariant(QMetaType(QMetaType::QDateTime));
  return QVariant(value_);
}
template <>
void RecordField<QDateTime>::FromVariant(const QVariant& value) {
  if (value.typeId() == QMetaType::QDateTime) {
    value_ = value.toDateTime();
  } else if (value.typeId() == QMetaType::QDate) {
    value_ = QDateTime(value.toDate(), QTime(0, 0));
  } else {
    // A column of another declared type hands the stored text over.
    const QString text = value.toString().trimmed();
    value_ = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value_.isValid()) value_ = QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss.zzz");
    if (!value_.isValid()) value_ = QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss");
    if (!value_.isValid()) value_ = QDateTime(QDate::fromString(text, "yyyy-MM-dd"), QTime(0, 0));
  }
  if (!value_.isValid()) null_ = true;
}
template <>
QMetaType RecordField<QDateTime>::Type() const {
  return QMetaType(QMetaType::QDateTime);
}

}  // namespace tavrin::database
