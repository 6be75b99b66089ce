// Every test runs in a throw-away user profile: the temporary record file
// goes to its working folder.
#include "tests/paths/TempProfile.h"

TAVRIN_TEST_MAIN_WITH_TEMP_PROFILE()
