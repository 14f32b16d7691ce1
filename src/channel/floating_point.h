// Loading the numbers' floating-point settings (numbers/unit_settings.h).
#pragma once

#include "numbers.h"

namespace max3 {

// An empty register stack, clear status flags, and the numbers' settings.
void resetFpu();

}  // namespace max3
