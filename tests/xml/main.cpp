#include "tests/paths/TempProfile.h"

TAVRIN_TEST_MAIN_WITH_TEMP_PROFILE()
