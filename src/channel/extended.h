// The extended value the reading and writing of numbers compute in. Both
// implementations give the same bits: the x87 unit's, where long double is
// that format, and a software one on integers everywhere else (or when
// MAX3_SOFT_EXTENDED is set).
#pragma once

#if MAX3_SOFT_EXTENDED
#include "channel/extended_soft.h"
namespace max3 {
using Extended = SoftExtended;
}
#else
#include "channel/extended_x87.h"
namespace max3 {
using Extended = X87Extended;
}
#endif
