#pragma once
// A recordset's bound column: a value with a null state. Assigning a value
// marks the field as set, so that a new row stores only the columns that were
// set (the others stay null) and an edit writes only the changed ones.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace tavrin::database {

class CRecordset;

class FieldBase {
 public:
  virtual ~FieldBase() = default;
  bool IsNull() const { return null_; }
  // Writes NULL into the column at the next update.
  void SetNull() {
    ResetValue();
    null_ = true;
    dirty_ = true;
  }

 protected:
  friend class CRecordset;
  virtual QVariant ToVariant() const = 0;
  virtual void FromVariant(const QVariant& value) = 0;  // null_ set by the caller
  virtual void ResetValue() = 0;
  virtual QMetaType Type() const = 0;

  bool null_ = false;
  bool dirty_ = false;
};

template <typename T>
class RecordField : public FieldBase {
 public:
  RecordField() = default;
  explicit RecordField(const T& initial) : value_(initial) {}
  RecordField(const RecordField&) = delete;

  RecordField& operator=(const T& value) {
    value_ = value;
    null_ = false;
    dirty_ = true;
    return *this;
  }
  RecordField& operator=(const RecordField& other) {
    if (other.null_)
      SetNull();
    else
      *this = other.value_;
    return *this;
  }

  const T& Value() const { return value_; }
  operator const T&() const { return value_; }

 protected:
  QVariant ToVariant() const override;
  void FromVariant(const QVariant& value) override;
  void ResetValue() override { value_ = T(); }
  QMetaType Type() const override;

 private:
  T value_{};
};

// Defined in RecordField.cpp for the four column kinds.
template <> QVariant RecordField<int32_t>::ToVariant() const;
template <> void RecordField<int32_t>::FromVariant(const QVariant& value);
template <> QMetaType RecordField<int32_t>::Type() const;
template <> QVariant RecordField<float>::ToVariant() const;
template <> void RecordField<float>::FromVariant(const QVariant& value);
template <> QMetaType RecordField<float>::Type() const;
template <> QVariant RecordField<QString>::ToVariant() const;
template <> void RecordField<QString>::FromVariant(const QVariant& value);
template <> QMetaType RecordField<QString>::Type() const;
template <> QVariant RecordField<QDateTime>::ToVariant() const;
template <> void RecordField<QDateTime>::FromVariant(const QVariant& value);
template <> QMetaType RecordField<QDateTime>::Type() const;

using LongField = RecordField<int32_t>;    // Long: 32-bit integer
using SingleField = RecordField<float>;    // Single: 32-bit float
using TextField = RecordField<QString>;    // Text
using DateField = RecordField<QDateTime>;  // Date: date and time, local; invalid reads as null

}  // namespace tavrin::database
