// The fonts the screen draws with come from installed families, whatever
// fontconfig would answer for the faces' own names.
#include "app/fonts/DrawingFonts.h"
#include "app/review/ScreenStyle.h"
#include "app/review/StringTable.h"
#include "app/settings/DeviceSettings.h"
#include "app/window/TavrinDlg.h"

#include <QFontInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

TEST(DrawingFonts, EachNamedFaceDrawsWithItsInstalledStandIn) {
  const std::pair<const char*, const char*> faces[] = {
      {"Times New Roman", "Liberation Serif"}, {"MS Gothic", "IPAGothic"},     {"Meiryo", "IPAexGothic"},
      {"微软雅黑", "IPAexGothic"},             {"IPAexGothic", "IPAexGothic"}, {"Verdana", "DejaVu Sans"},
      {"Impact", "DejaVu Sans Condensed"},     {"DejaVu Sans", "DejaVu Sans"},
  };
  for (const auto& [face, family] : faces) {
    const QString name = QString::fromUtf8(face);
    EXPECT_EQ(tavrin::fonts::DrawingFamily(name), QString::fromUtf8(family)) << face;
    EXPECT_EQ(QFontInfo(ScreenFont(name, 16)).family(), QString::fromUtf8(family)) << face;
    EXPECT_EQ(QFontInfo(ScreenFont(name, 48, true)).family(), QString::fromUtf8(family)) << face;
  }
  EXPECT_EQ(QFontInfo(ScreenFont(LoadString(61462), 17, true)).family(), QStringLiteral("IPAexGothic"));
}

TEST(DrawingFonts, AFaceNotInstalledFallsBackToTheDefaultFamily) {
  EXPECT_EQ(tavrin::fonts::DrawingFamily(QStringLiteral("No Such Face 1234")), QGuiApplication::font().family());
}

TEST(DrawingFonts, MainWindowHeaderFontsUseInstalledFamilies) {
  SetFillPatientInformationFirstSetting(0);
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  EXPECT_EQ(QFontInfo(window.m_hrFont).family(), QStringLiteral("DejaVu Sans Condensed"));
  EXPECT_EQ(QFontInfo(window.m_unitFont).family(), QStringLiteral("DejaVu Sans Condensed"));
  EXPECT_EQ(QFontInfo(window.m_smallFont).family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(QFontInfo(window.m_infoFont).family(), QStringLiteral("IPAexGothic"));
}

}  // namespace
