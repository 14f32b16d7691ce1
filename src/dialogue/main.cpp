// max3: asks for three numbers and writes the largest.
#include "dialogue/dialogue.h"
#include "failure/exit_path.h"

int main() {
  max3::isConsole = true;
  max3::runProgram(max3::runDialogue);
}
