/* max3's numbers for any program: a real number read from text by max3's
 * fixed rules of 80-bit extended arithmetic and stored as a double, and a
 * value written in a right-aligned fixed-point field, with the bytes max3
 * gives, bit for bit, on every machine. The rules are the manual's:
 * max3_read_real(3) and max3_format_fixed(3).
 *
 * Every function is safe to call from any number of threads at once: none
 * keeps state, takes memory, installs a handler, raises a signal or lets an
 * exception out, and none reads a byte past the length it is given or
 * writes one past the capacity. A bad argument is answered with a negative
 * code and changes nothing.
 *
 * The caller's floating-point settings do not change a result. A call
 * computes in integers; on the x87 unit under the numbers' own settings (a
 * 64-bit significand, round to nearest, every exception masked), loaded for
 * each operation where the caller's differ; and on the SSE unit (or
 * another processor's) only what it computes exactly. Where the caller's
 * settings are the numbers' own, a call may raise the inexact, underflow,
 * denormal-operand and overflow flags as its operations meet them, and
 * clears none; where they are not, it leaves the flags as they were. Either
 * way the caller's control settings are as it left them after every call. */
#ifndef MAX3_NUMBERS_H
#define MAX3_NUMBERS_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && !defined(MAX3_NUMBERS_STATIC)
#if defined(MAX3_NUMBERS_BUILDING)
#define MAX3_NUMBERS_API __declspec(dllexport)
#else
#define MAX3_NUMBERS_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define MAX3_NUMBERS_API __attribute__((visibility("default")))
#else
#define MAX3_NUMBERS_API
#endif

/* None lets an exception out, which a C++ caller sees. */
#if defined(__cplusplus)
#define MAX3_NUMBERS_NOEXCEPT noexcept
#else
#define MAX3_NUMBERS_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What a call gives back. */
#define MAX3_OK 0              /* a number, stored as max3 stores it, without a word */
#define MAX3_NOT_A_NUMBER 1    /* max3 reports "Invalid numeric input" */
#define MAX3_OVERFLOW 2        /* max3 reports "Floating point overflow" */
#define MAX3_END 3             /* max3_next_real: no number before the text's end */
#define MAX3_BAD_ARGUMENT (-1) /* a null pointer where the call needs one */
#define MAX3_BAD_WIDTH (-2)    /* a width below 0 or above MAX3_MAX_WIDTH */
#define MAX3_BAD_DECIMALS (-3) /* decimals above MAX3_MAX_DECIMALS */
#define MAX3_NO_ROOM (-4)      /* a capacity too small for the field */

/* Which overflow a reading met (max3_reading.flags). */
#define MAX3_READING_OVERFLOW 1u /* the value is beyond the extended range */
#define MAX3_STORE_OVERFLOW 2u   /* the value is beyond the double range */

/* A field's bounds. Negative decimals choose the exponent form. A field is
 * at most 255 bytes, so a buffer of MAX3_FIELD_CAPACITY bytes holds any
 * field and its terminating NUL. */
#define MAX3_MAX_WIDTH 255
#define MAX3_MAX_DECIMALS 216
#define MAX3_FIELD_CAPACITY 256

/* The 80-bit extended encoding: a 64-bit significand with an explicit
 * integer bit, and the sign with a 15-bit exponent biased by 16383. */
typedef struct max3_extended {
  uint64_t significand;
  uint16_t sign_exponent;
} max3_extended;

typedef struct max3_reading {
  double value;           /* the value stored to a double, as max3 stores a number it reads */
  max3_extended extended; /* the value before the store */
  size_t error_position;  /* 0, or the 1-based position of the first byte that does not fit,
                             or the length + 1 where the text ended too soon */
  unsigned flags;         /* MAX3_READING_OVERFLOW, MAX3_STORE_OVERFLOW, or 0 */
} max3_reading;

/* Reads the whole text as one number; blanks (byte 32) before its sign are
 * skipped. MAX3_OK, MAX3_NOT_A_NUMBER (value and extended then hold the
 * digits read before the error as one integer, as max3 would store it) or
 * MAX3_OVERFLOW (value is an infinity of the number's sign). A text of more
 * than 2^31 - 1 bytes is no number, with error position 2^31. text may be
 * null with a length of 0. */
MAX3_NUMBERS_API int max3_read_real(const char* text, size_t length,
                                    max3_reading* reading) MAX3_NUMBERS_NOEXCEPT;

/* The same without the rest of the reading: the double alone, computed by
 * max3's own fastest path. */
MAX3_NUMBERS_API int max3_read_double(const char* text, size_t length,
                                      double* value) MAX3_NUMBERS_NOEXCEPT;

/* The next number of a text of many, as max3 reads its input: bytes 0 to 32
 * separate numbers (line ends among them), a token is at most 64 bytes
 * (a longer run goes on as the next token), and a byte 26 ends the text for
 * good. *cursor moves past the token, or to the end (or the byte 26), where
 * MAX3_END is given with a reading of +0; otherwise as max3_read_real. */
MAX3_NUMBERS_API int max3_next_real(const char** cursor, const char* end,
                                    max3_reading* reading) MAX3_NUMBERS_NOEXCEPT;
MAX3_NUMBERS_API int max3_next_double(const char** cursor, const char* end,
                                      double* value) MAX3_NUMBERS_NOEXCEPT;

/* Moves *cursor past the next line feed, as max3 skips the rest of a line:
 * MAX3_OK; or to the end of the text (or its byte 26): MAX3_END. */
MAX3_NUMBERS_API int max3_skip_line(const char** cursor, const char* end) MAX3_NUMBERS_NOEXCEPT;

/* Writes the value right-aligned in a field of `width` bytes with
 * `decimals` decimals, as max3 writes its result with width 8 and 3
 * decimals, and gives the field's length. A NUL follows where the capacity
 * leaves room for it. A width or decimals out of range, or a capacity below
 * the field's length, give their negative code, and nothing is written. */
MAX3_NUMBERS_API long max3_format_fixed(double value, int width, int decimals, char* buffer,
                                        size_t capacity) MAX3_NUMBERS_NOEXCEPT;
/* The same for an extended value. An encoding the x87 unit has no value
 * for (an unnormal, a pseudo-infinity, a pseudo-NaN) is written as a NaN. */
MAX3_NUMBERS_API long max3_format_fixed_extended(max3_extended value, int width, int decimals,
                                                 char* buffer,
                                                 size_t capacity) MAX3_NUMBERS_NOEXCEPT;

/* max3's message for a status (MAX3_NOT_A_NUMBER: "Invalid numeric
 * input", MAX3_OVERFLOW: "Floating point overflow"), or a short text of the
 * library's own for the others; never null. */
MAX3_NUMBERS_API const char* max3_status_message(int status) MAX3_NUMBERS_NOEXCEPT;

/* The library's version, "MAJOR.MINOR.PATCH". */
MAX3_NUMBERS_API const char* max3_numbers_version(void) MAX3_NUMBERS_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* MAX3_NUMBERS_H */
