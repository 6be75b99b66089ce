#include "app/controls/GainSpeed.h"

CGainSpeed::CGainSpeed() : m_gainLabel(QStringLiteral("10mm/mV")), m_speedLabel(QStringLiteral("25mm/s")) {}

CGainSpeed::~CGainSpeed() = default;

void CGainSpeed::SetGain(int32_t gain) {
  switch (gain) {
    case 5: m_gainLabel = QStringLiteral("5mm/mV"); break;
    case 10: m_gainLabel = QStringLiteral("10mm/mV"); break;
    case 20: m_gainLabel = QStringLiteral("20mm/mV"); break;
    default: return;
  }
  m_gain = static_cast<int16_t>(gain);
}

void CGainSpeed::SetSpeed(int32_t speed) {
  switch (speed) {
    case 125: m_speedLabel = QStringLiteral("12.5mm/s"); break;
    case 250: m_speedLabel = QStringLiteral("25mm/s"); break;
    case 500: m_speedLabel = QStringLiteral("50mm/s"); break;
    default: return;
  }
  m_speed = static_cast<int16_t>(speed);
}

void CGainSpeed::NextGain() { SetGain(m_gain == 5 ? 10 : m_gain == 10 ? 20 : 5); }

void CGainSpeed::NextSpeed() { SetSpeed(m_speed == 125 ? 250 : m_speed == 250 ? 500 : 125); }
