// The report's fonts come from installed families, whatever fontconfig
// would answer for the faces' own names.
#include "app/print/ReportFonts.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

TEST(ReportFonts, EachFaceOfTheReportDrawsWithItsInstalledFamily) {
  const std::pair<const char*, const char*> faces[] = {
      {"Meiryo", "IPAexGothic"}, {"IPAexGothic", "IPAexGothic"}, {"MS Gothic", "IPAGothic"}};
  for (const auto& [face, family] : faces)
    for (const int cell : {30, 40, 60})
      EXPECT_EQ(QFontInfo(ReportFont(QString::fromUtf8(face), cell)).family(), QString::fromUtf8(family)) << face;
}

}  // namespace
