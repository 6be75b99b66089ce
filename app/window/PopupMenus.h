#pragma once
// The main window's right-click pop-up (the IMPORT menu): the PDF and JPEG
// export of each report format and the three measuring tools. Each action
// carries its command id as data.

#include <QMenu>

// toolMode 1, 2 or 3 checks the matching tool.
QMenu* BuildImportMenu(QWidget* parent, int toolMode);

// The menu label of report format 0 to 9 ("タテ 12chｘ1" ...); empty for others.
QString ReportFormatLabel(int format);
