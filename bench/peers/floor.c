/* The least a program can do for the same run: read its input and write
   a fixed answer in one write. The floor of the whole-run measurement. */
#include <unistd.h>

int main(void) {
  static const char answer[] = "Zadej 3 cisla: vetsi je:    7.500\r\n";
  char buffer[128];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  return write(1, answer, sizeof answer - 1) < 0;
}
