// This build's mark, and the name both builds define: see path_probe.h.
#include "path_probe.h"

#if defined(MAX3_PATH_PROBES) && MAX3_PATH_PROBES
extern "C" const char max3NumbersBuiltWithProbes = 1;
#else
extern "C" const char max3NumbersBuiltWithoutProbes = 1;
#endif
extern "C" const char max3NumbersBuildMark = 1;
