// The other half: built with the probes, beside a half built without them.
#include "format_fixed.h"
#include "path_probe.h"

namespace max3 {
ShortText plainField(Extended x);
}

int main() {
  const max3::ShortText probed = max3::formatFixed(max3::Extended::fromDouble(7.5), 8, 3);
  const max3::ShortText plain = max3::plainField(max3::Extended::fromDouble(7.5));
  return probed.length == plain.length ? 0 : 1;
}
