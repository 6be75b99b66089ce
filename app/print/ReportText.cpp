#include "app/print/ReportText.h"

namespace report_text {

QString VersionBanner() { return QStringLiteral("Tavrin Ver " TAVRIN_VERSION_TEXT); }

}  // namespace report_text
