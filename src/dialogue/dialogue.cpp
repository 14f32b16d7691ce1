#include "dialogue/dialogue.h"

#include <string_view>

#include "channel/fixed_writer.h"
#include "channel/real_reader.h"
#include "channel/text_channel.h"
#include "failure/failure.h"

namespace max3 {

double firstNumber = 0;
double secondNumber = 0;
double thirdNumber = 0;

namespace {

constexpr std::u16string_view prompt = u"Zadej 3 cisla: ";
constexpr std::u16string_view resultLabel = u"vetsi je: ";
constexpr std::u16string_view separator = u": ";
constexpr std::int32_t resultWidth = 8;
constexpr std::int32_t resultDecimals = 3;

// The class name as a text; class names are short ASCII.
struct ClassNameText {
  char16_t text[64];
  std::size_t length = 0;
  explicit ClassNameText(const char* name) {
    while (name[length] != '\0' && length < std::size(text)) {
      text[length] = static_cast<unsigned char>(name[length]);
      ++length;
    }
  }
  std::u16string_view view() const { return {text, length}; }
};

void writeFailureLine(TextChannel& output, const Exception& failure) {
  writeText(output, ClassNameText(failure.className()).view());
  writeText(output, separator);
  writeText(output, failure.message);
  writeLine(output);
  checkIo();
}

}  // namespace

double largestOf(double first, double second, double third) {
  if (first > second) return first > third ? first : third;
  return second > third ? second : third;
}

void runDialogue() {
  TextChannel& input = inputChannel();
  TextChannel& output = outputChannel();
  try {
    writeText(output, prompt);
    flushChannel(output);
    checkIo();

    // Each number is stored as soon as it is read, so that one too large for
    // a double fails before the next is read.
    firstNumber = storeAsDouble(readReal(input));
    secondNumber = storeAsDouble(readReal(input));
    thirdNumber = storeAsDouble(readReal(input));
    skipLine(input);
    checkIo();

    const double largest = largestOf(firstNumber, secondNumber, thirdNumber);
    writeText(output, resultLabel);
    writeFixed(output, Extended::fromDouble(largest), resultWidth, resultDecimals);
    writeLine(output);
    checkIo();

    skipLine(input);
    checkIo();
  } catch (Exception* failure) {
    const FailureHolder holder(failure);
    // A fault of the floating-point unit leaves it in an unknown state.
    if (dynamic_cast<EExternal*>(failure) != nullptr) resetFpu();
    writeFailureLine(output, *failure);
  }
}

}  // namespace max3
