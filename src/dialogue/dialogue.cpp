#include "dialogue.h"

#include <iterator>
#include <new>
#include <string_view>

#include "failure.h"
#include "floating_point.h"
#include "number_io.h"
#include "text_builder.h"
#include "text_channel.h"

namespace max3 {

namespace {

constexpr std::u16string_view prompt = u"Zadej 3 cisla: ";
constexpr std::u16string_view resultLabel = u"vetsi je: ";
constexpr std::u16string_view separator = u": ";
// The result's field is the numbers' common one, which they write fastest.
constexpr FieldShape resultField = commonField;

// One number read and stored as a double. A token beyond the extended range
// fails as it is read, a value beyond the double range as it is stored:
// either before the next number is read.
double readAndStore(TextChannel& input) {
  const ReadNumber read = readReal(input);
  raiseOnFlags(read.readFlags);
  raiseOnFlags(read.storeFlags);
  return read.value;
}

void writeFailureLine(TextChannel& output, const Failure& failure) {
  // A fault of the floating-point unit leaves it in an unknown state.
  if (isA(failure.type, FailureClass::EExternal)) resetFpu();
  // Class names are short ASCII; the longest has 26 characters.
  char16_t className[32];
  writeText(output,
            TextBuilder(className, std::size(className)).ascii(classNameOf(failure.type)).view());
  writeText(output, separator);
  writeText(output, messageOf(failure).view());
  writeLine(output);
  checkIo();
}

}  // namespace

double largestOf(double first, double second, double third) {
  if (first > second) return first > third ? first : third;
  return second > third ? second : third;
}

StoredNumbers runDialogue() {
  TextChannel& input = inputChannel();
  TextChannel& output = outputChannel();
  StoredNumbers stored;
  try {
    writeText(output, prompt);
    flushChannel(output);
    checkIo();

    while (stored.count < 3)
      stored.values[stored.count++] = readAndStore(input);
    skipLine(input);
    checkIo();

    const double largest = largestOf(stored.values[0], stored.values[1], stored.values[2]);
    writeText(output, resultLabel);
    writeFixed(output, largest, resultField.width, resultField.decimals);
    writeLine(output);
    checkIo();

    skipLine(input);
    checkIo();
  } catch (const Failure& failure) {
    writeFailureLine(output, failure);
  } catch (const std::bad_alloc&) {
    writeFailureLine(output, outOfMemoryFailure());
  }
  return stored;
}

}  // namespace max3
