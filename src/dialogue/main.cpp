// max3: asks for three numbers and writes the largest.
#include "dialogue/dialogue.h"
#include "failure/runtime.h"

int main() {
  max3::runProgram(max3::runDialogue);
}
