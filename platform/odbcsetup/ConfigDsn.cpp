// The setup routine the ODBC installer looks for in the module named by a
// driver's Setup= line (SQLConfigDataSource loads it and calls ConfigDSN).

#include "platform/odbcsetup/OdbcSetup.h"

#include <odbcinst.h>

extern "C" __attribute__((visibility("default"))) BOOL INSTAPI ConfigDSN(HWND /*parent*/, WORD request,
                                                                          LPCSTR driver, LPCSTR attributes) {
  return tavrin::odbcsetup::ConfigureDataSource(request, driver, attributes) ? 1 : 0;
}
