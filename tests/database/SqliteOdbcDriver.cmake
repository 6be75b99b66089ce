# The SQLite3 ODBC driver behind the tests' record database: SQLITE3_ODBC_DRIVER
# (false when it is not installed), and what a test program that writes its
# own ODBC configuration needs to name the driver and our setup module.
find_file(SQLITE3_ODBC_DRIVER libsqlite3odbc.so
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib/odbc /usr/lib64/odbc /usr/local/lib/odbc
  NO_DEFAULT_PATH)

function(tavrin_test_uses_odbc target)
  add_dependencies(${target} tavrin_odbcsetup_module)
  target_compile_definitions(${target} PRIVATE
    TAVRIN_ODBCSETUP_MODULE="$<TARGET_FILE:tavrin_odbcsetup_module>"
    SQLITE3_ODBC_DRIVER="${SQLITE3_ODBC_DRIVER}")
endfunction()
