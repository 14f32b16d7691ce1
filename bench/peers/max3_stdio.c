/* The same dialogue written the obvious way with C stdio, as a peer for
   the whole-run measurement. */
#include <stdio.h>

int main(void) {
  double first = 0, second = 0, third = 0;
  printf("Zadej 3 cisla: ");
  fflush(stdout);
  if (scanf("%lf %lf %lf", &first, &second, &third) != 3) {
    printf("EInOutError: Invalid numeric input\r\n");
    return 0;
  }
  int c;
  while ((c = getchar()) != EOF && c != '\n') {
  }
  double largest =
      first > second ? (first > third ? first : third) : (second > third ? second : third);
  printf("vetsi je: %8.3f\r\n", largest);
  while ((c = getchar()) != EOF && c != '\n') {
  }
  return 0;
}
