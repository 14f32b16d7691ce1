// Half of a binary that must not link: this half is built with the numbers'
// headers as the program has them, the other with their probes counting.
#include "format_fixed.h"
#include "path_probe.h"

namespace max3 {

ShortText plainField(Extended x) {
  return formatFixed(x, 8, 3);
}

}  // namespace max3
