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

# A test program of the folder's *.cpp on the record database, run offscreen:
#   tavrin_odbc_widget_tests(NAME <program> WHAT "<what, for the warning>"
#                            LIBRARIES <libraries...> [TIMEOUT <seconds>] [THREADED])
# THREADED: its threads hand data to each other, so the ThreadSanitizer tree runs it.
# Nothing is built where the SQLite ODBC driver is missing.
function(tavrin_odbc_widget_tests)
  cmake_parse_arguments(TEST "THREADED" "NAME;WHAT;TIMEOUT" "LIBRARIES" ${ARGN})
  if(NOT SQLITE3_ODBC_DRIVER)
    message(WARNING "libsqlite3odbc.so not found: the ${TEST_WHAT} tests are not built")
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Core Sql Widgets)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET odbc)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${TEST_NAME} ${sources})
  target_link_libraries(${TEST_NAME} PRIVATE ${TEST_LIBRARIES}
                        Qt6::Core Qt6::Sql Qt6::Widgets PkgConfig::ODBC GTest::gtest)
  tavrin_test_uses_odbc(${TEST_NAME})
  set(label "unit")
  if(TEST_THREADED)
    set(label ${TAVRIN_THREADED_TEST_LABEL})
  endif()
  set(properties LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(TEST_TIMEOUT)
    list(APPEND properties TIMEOUT ${TEST_TIMEOUT})
  endif()
  gtest_discover_tests(${TEST_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
