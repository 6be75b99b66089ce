#pragma once
// A display or print gain (mm/mV: 5, 10, 20) and paper speed (tenths of
// mm/s: 125, 250, 500) with their labels. The labels always match the
// values, and no other values are ever held.

#include <QString>

#include <cstdint>

class CGainSpeed {
 public:
  CGainSpeed();  // 10 mm/mV, 25 mm/s
  CGainSpeed(const CGainSpeed&) = default;
  CGainSpeed& operator=(const CGainSpeed&) = default;
  virtual ~CGainSpeed();

  int16_t GetGain() const { return m_gain; }
  int16_t GetSpeed() const { return m_speed; }
  const QString& GetGainLabel() const { return m_gainLabel; }
  const QString& GetSpeedLabel() const { return m_speedLabel; }

  // Other values are ignored.
  void SetGain(int32_t gain);
  void SetSpeed(int32_t speed);
  void NextGain();   // 5 -> 10 -> 20 -> 5
  void NextSpeed();  // 125 -> 250 -> 500 -> 125

 private:
  int16_t m_gain = 10;
  int16_t m_speed = 250;
  QString m_gainLabel;
  QString m_speedLabel;
};
