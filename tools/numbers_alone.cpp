// Reads a token and writes its field with nothing but the channel and
// platform libraries: it links only while the number and channel code does
// not need the failure model.
#include <cstring>

#include "format_fixed.h"
#include "number_io.h"
#include "parse_real.h"
#include "text_channel.h"

int main(int argc, char** argv) {
  using namespace max3;
  prepareChannels(platform::standardStreams());
  const char* token = argc > 1 ? argv[1] : "7.5";
  const ParseResult parsed = parseReal(reinterpret_cast<const std::uint8_t*>(token),
                                       static_cast<std::uint32_t>(std::strlen(token)));
  ArithmeticFlags storeFlags = 0;
  writeFixed(outputChannel(), parsed.value.toDouble(storeFlags), 8, 3);
  writeLine(outputChannel());
  closeChannels();
  return parsed.flags == 0 && storeFlags == 0 && parsed.errorPosition == 0 && pendingIoError == 0
             ? 0
             : 1;
}
