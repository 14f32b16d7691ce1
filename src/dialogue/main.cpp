// max3: asks for three numbers and writes the largest.
#include "dialogue.h"
#include "runtime.h"

int main() {
  // The program shows its numbers on its output alone.
  max3::runProgram([] { static_cast<void>(max3::runDialogue()); });
}
