#include "tests/database/DatabaseTestSupport.h"

#include <QApplication>

// Profile and ODBC configuration first: the settings and the driver manager
// remember their folders from their first use.
TAVRIN_ODBC_WIDGETS_TEST_MAIN()
