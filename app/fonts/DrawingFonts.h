#pragma once
// The faces the drawings name ("Times New Roman", "MS Gothic", "Meiryo",
// "微软雅黑", "Verdana", "Impact", "IPAexGothic") and the installed family
// drawn for each. A font is always made from a family that is installed (or
// loaded from its file), never from a name that fontconfig would map on its
// own: with some font packages "Impact" comes back as a symbol face.
//
//   "Times New Roman"          -> Liberation Serif (the same metrics)
//   "MS Gothic"                -> IPAGothic
//   "Meiryo", "微软雅黑", "IPAexGothic" -> IPAexGothic, loaded from its file
//   "Verdana"                  -> DejaVu Sans
//   "Impact"                   -> DejaVu Sans Condensed (a condensed face for
//                                 the heart-rate digits)
// Needs a QGuiApplication.

#include <QFont>
#include <QString>

namespace tavrin::fonts {

// The file IPAexGothic is loaded from (Debian's fonts-ipaexfont-gothic).
inline constexpr char kIpaexGothicFile[] = "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf";

// The installed family drawn for a face: the stand-in of the table above
// when it is installed, the face itself when that is installed, otherwise
// the application's default family.
QString DrawingFamily(const QString& face);

// A font of the face's installed family (QFont's family list holds nothing
// else, so no name is left for fontconfig to map).
QFont DrawingFont(const QString& face);

// The font narrowed (horizontal stretch, never widened) until every digit
// 0-9 drawn right-aligned in cells of `step` pixels keeps at least `gap`
// empty pixel columns to the next cell: its ink stays inside its cell.
QFont FitDigitsToStep(QFont font, int step, int gap);

}  // namespace tavrin::fonts
