/* An outside program of max3's numbers, built as a user builds one (with
 * pkg-config, or with MinGW-w64 against the Windows DLL): every number of
 * standard input written in max3's 8:3 field, a line each. With an
 * argument it first changes the caller's floating-point settings
 * ("upward": the rounding mode; "x87-53": the x87 unit's precision to 53
 * bits), or ("threads") writes the fields from 8 threads at once and checks
 * that each wrote what the others did. */
#include <fenv.h>
#include <max3/numbers.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { textCapacity = 1 << 16, fieldsCapacity = 1 << 18, threadCount = 8 };

static char text[textCapacity];
static size_t textLength;

struct fields {
  char bytes[fieldsCapacity];
  size_t length;
  int status;
};

static void* writeFields(void* argument) {
  struct fields* out = argument;
  const char* cursor = text;
  const char* const end = text + textLength;
  max3_reading reading;
  out->length = 0;
  out->status = 0;
  while (max3_next_real(&cursor, end, &reading) != MAX3_END) {
    const long length = max3_format_fixed(reading.value, 8, 3, out->bytes + out->length,
                                          fieldsCapacity - out->length);
    if (length < 0 || out->length + (size_t)length + 1 >= fieldsCapacity) {
      out->status = 1;
      return NULL;
    }
    out->length += (size_t)length;
    out->bytes[out->length++] = '\n';
  }
  return NULL;
}

static struct fields results[threadCount];

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "plain";
  textLength = fread(text, 1, sizeof text, stdin);
  if (strcmp(mode, "upward") == 0) {
    if (fesetround(FE_UPWARD) != 0) return 2;
  } else if (strcmp(mode, "x87-53") == 0) {
#if defined(__i386__) || defined(__x86_64__)
    unsigned short word;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    word = (unsigned short)((word & ~0x0300) | 0x0200);
    __asm__ volatile("fldcw %0" : : "m"(word));
#endif
  }
  if (strcmp(mode, "threads") == 0) {
    pthread_t threads[threadCount];
    for (int i = 0; i < threadCount; ++i)
      if (pthread_create(&threads[i], NULL, writeFields, &results[i]) != 0) return 2;
    for (int i = 0; i < threadCount; ++i)
      pthread_join(threads[i], NULL);
    for (int i = 1; i < threadCount; ++i)
      if (results[i].status != 0 || results[i].length != results[0].length ||
          memcmp(results[i].bytes, results[0].bytes, results[0].length) != 0)
        return 3;
  } else {
    writeFields(&results[0]);
  }
  if (results[0].status != 0) return 1;
  fwrite(results[0].bytes, 1, results[0].length, stdout);
  /* The caller's settings are as it left them. */
  if (strcmp(mode, "upward") == 0 && fegetround() != FE_UPWARD) return 4;
  return 0;
}
