#pragma once
// The report's own texts, by the string-table numbers the program keeps them under.

#include <QString>

namespace report_text {

inline const QString kTitle = QStringLiteral("１２誘導心電図レポート");        // 61452
inline const QString kCaption12x1 = QStringLiteral("12ch x 1");                 // 61546
inline const QString kCaptionRhythm = QStringLiteral("1ch 連続");               // 61547
inline const QString kCaption3x4Plus1 = QStringLiteral("3ch x 4 + (1ch)");      // 61548
inline const QString kCaption3x4Plus3 = QStringLiteral("3ch x 4 + (3ch)");      // 61549
inline const QString kCaption6x2Plus1 = QStringLiteral("6ch x 2 + (1ch)");      // 61550
inline const QString kCaptionTemplates3x4 = QStringLiteral("3ch x 4");          // 61585
inline const QString kCaptionTemplates6x2 = QStringLiteral("6ch x 2");          // 61586
inline const QString kInterval = QStringLiteral("間隔");                         // 61555
inline const QString kAmplitude = QStringLiteral("振幅");                        // 61496, first two characters
inline const QString kOpenBracket = QStringLiteral("【");                        // 61519
inline const QString kCloseBracket = QStringLiteral("】");                       // 61518
inline const QString kMeasurements = QStringLiteral("計測値");                   // 61511
inline const QString kDiagnosis = QStringLiteral("診断名");                      // 61527
inline const QString kHeartRate = QStringLiteral("心拍数");                      // 61512
inline const QString kBpm = QStringLiteral("bpm ");                             // 61513
inline const QString kAxis = QStringLiteral("軸");                               // 61554
inline const QString kDegrees = QStringLiteral("deg.");                         // 61515
inline const QString kP = QStringLiteral("P");                                  // 61514, 61552
inline const QString kQrs = QStringLiteral("QRS");                              // 61516, 61522
inline const QString kT = QStringLiteral("T");                                  // 61517
inline const QString kPr = QStringLiteral("PR");                                // 61520
inline const QString kMs = QStringLiteral("ms");                                // 61521
inline const QString kRr = QStringLiteral("R-R");                               // 61594
inline const QString kQtQtcF = QStringLiteral("QT/QTcF 間隔");                   // 61595
inline const QString kQtQtcB = QStringLiteral("QT/QTcB 間隔");                   // 61553
inline const QString kRv5Sv1 = QStringLiteral("RV5+SV1");                       // 61525
inline const QString kMv = QStringLiteral("mV");                                // 61526
inline const QString kCornell = QStringLiteral("Cornell");                      // 61560
inline const QString kMmMs = QStringLiteral("mm*ms");                           // 61562
inline const QString kMale = QStringLiteral("男性");                             // 61464
inline const QString kExamTime = QStringLiteral("検査日時");                     // 61456
inline const QString kPrintTime = QStringLiteral("印刷日時");                    // 61507
inline const QString kName = QStringLiteral("名前");                             // 104
inline const QString kGender = QStringLiteral("性別");                           // 106
inline const QString kBirthday = QStringLiteral("生年月日");                     // 61545
inline const QString kYearsOld = QStringLiteral("才");                           // 61544
inline const QString kReporter = QStringLiteral("報告者:____________________\n");  // 61451
inline const QString kHalfSpeed = QStringLiteral("12.5mm/s");
inline const QString kNoPrinter = QStringLiteral("プリンタードライバがインストールされていません！");  // 61457

// The version banner of the landscape page (61455).
QString VersionBanner();

}  // namespace report_text
