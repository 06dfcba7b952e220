/*
 * Defines the build number and the compiler's date and time of this build.
 */
#include "host/build.h"

const char buildNumber[] = "101";
const char buildDateTime[] = __DATE__ " " __TIME__;
