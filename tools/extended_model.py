#!/usr/bin/env python3
"""An exact model of max3's numbers, in rational arithmetic: reading a token
by the digit-by-digit steps of the 80-bit extended format, storing it as a
double, and writing a value in the fixed-point field. Every step is computed
exactly and rounded once, to nearest with ties to even, as the x87 unit does.

It knows nothing of the C++ code, so the tables it writes are an independent
statement of what the program must give:

    tools/extended_model.py reader    > tests/data/reader_cases.txt
    tools/extended_model.py formatter > tests/data/formatter_cases.txt

Only the standard library is used.
"""

import random
import sys
from fractions import Fraction

BIAS = 16383
SCALE_LIMIT = 5120


class Overflow(Exception):
    """A result beyond the range of its format."""


def floor_log2(q):
    """floor(log2 q) for a positive rational."""
    e = q.numerator.bit_length() - q.denominator.bit_length()
    if Fraction(2) ** e > q:
        e -= 1
    elif Fraction(2) ** (e + 1) <= q:
        e += 1
    return e


def round_to(q, precision, min_exponent, max_exponent):
    """q rounded to `precision` significant bits, ties to even, with
    denormals below 2^min_exponent; Overflow from 2^(max_exponent + 1)."""
    if q == 0:
        return q
    sign = -1 if q < 0 else 1
    q = abs(q)
    e = max(floor_log2(q), min_exponent)
    ulp = Fraction(2) ** (e - precision + 1)
    units = q / ulp
    n = units.numerator // units.denominator
    rest = units - n
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and n % 2 == 1):
        n += 1
    result = n * ulp
    if result >= Fraction(2) ** (max_exponent + 1):
        raise Overflow()
    return sign * result


def extended(q):
    return round_to(q, 64, 1 - BIAS, BIAS)


def to_double(q):
    return round_to(q, 53, -1022, 1023)


# A value is a Fraction, or one of these with a sign kept beside it.
INF = "inf"


class Value:
    """An extended value: sign, and a rational magnitude or infinity."""

    def __init__(self, negative, magnitude):
        self.negative = negative
        self.magnitude = magnitude

    def is_inf(self):
        return self.magnitude == INF


def extended_bits(v):
    """The 80-bit image as (significand, sign and exponent field)."""
    sign = 0x8000 if v.negative else 0
    if v.is_inf():
        return 1 << 63, sign | 0x7FFF
    m = v.magnitude
    if m == 0:
        return 0, sign
    e = floor_log2(m)
    if e < 1 - BIAS:
        return int(m / Fraction(2) ** (1 - BIAS - 63)), sign
    return int(m / Fraction(2) ** (e - 63)), sign | (e + BIAS)


def from_bits(significand, sign_exponent):
    negative = (sign_exponent & 0x8000) != 0
    field = sign_exponent & 0x7FFF
    if field == 0x7FFF:
        return Value(negative, INF)  # only infinities are drawn
    exponent = max(field, 1) - BIAS - 63
    return Value(negative, significand * Fraction(2) ** exponent)


def double_bits(v):
    sign = 1 << 63 if v.negative else 0
    if v.is_inf():
        return sign | (0x7FF << 52)
    m = v.magnitude
    if m == 0:
        return sign
    e = floor_log2(m)
    if e < -1022:
        return sign | int(m / Fraction(2) ** -1074)
    fraction = int(m / Fraction(2) ** (e - 52)) - (1 << 52)
    return sign | ((e + 1023) << 52) | fraction


def power(k):
    return extended(Fraction(10) ** k)


SMALL = [power(k) for k in range(32)]
MIDDLE = [None] + [power(32 * j) for j in range(1, 16)]
LARGE = [None] + [power(512 * j) for j in range(1, 10)]


def scale(x, n):
    """x * 10^n through the three tables, one rounding a step."""
    if n == 0:
        return x
    if n >= SCALE_LIMIT:
        return Value(False, INF)
    if n <= -SCALE_LIMIT:
        return Value(False, Fraction(0))
    m = abs(n)
    step = (lambda a, p: extended(a * p)) if n > 0 else (lambda a, p: extended(a / p))
    a = x.magnitude
    a = step(a, SMALL[m % 32])
    q = m // 32
    if q:
        if q % 16:
            a = step(a, MIDDLE[q % 16])
        if q // 16:
            a = step(a, LARGE[q // 16])
    return Value(x.negative, a)


def parse(text):
    """(value, error position) by the fixed steps; Overflow from the scaling."""
    at = 0
    length = len(text)
    while at < length and text[at] == " ":
        at += 1
    negative = False
    if at < length and text[at] in "+-":
        negative = text[at] == "-"
        at += 1
    if at == length:
        return Value(False, Fraction(0)), at + 1
    v = Fraction(0)
    f = 0
    while at < length and text[at].isdigit():
        v = extended(extended(v * 10) + int(text[at]))
        at += 1
    if at < length and text[at] == ".":
        at += 1
        while at < length and text[at].isdigit():
            v = extended(extended(v * 10) + int(text[at]))
            f += 1
            at += 1
    x = 0
    negative_exponent = False
    if at < length:
        if text[at] not in "Ee":
            return Value(False, v), at + 1
        at += 1
        if at < length and text[at] in "+-":
            negative_exponent = text[at] == "-"
            at += 1
        if at == length or not text[at].isdigit():
            return Value(False, v), at + 1
        while at < length:
            if not text[at].isdigit():
                return Value(False, v), at + 1
            x = x * 10 + int(text[at])
            at += 1
    n = (-x if negative_exponent else x) - f
    value = scale(Value(False, v), n)
    value.negative = negative
    return value, 0


def read_token(text):
    """One line of the reader table: token, extended image, outcome."""
    try:
        value, position = parse(text)
    except Overflow:
        return f"{text}\t-\tEOverflow"
    significand, field = extended_bits(value)
    image = f"{field:04X}:{significand:016X}"
    if position != 0:
        return f"{text}\t{image}\terror {position}"
    stored = value
    if not value.is_inf():
        try:
            stored = Value(value.negative, to_double(value.magnitude))
        except Overflow:
            return f"{text}\t{image}\tEOverflow at the store"
    return f"{text}\t{image}\tstored {double_bits(stored):016X}"


def biased_exponent(a):
    return 0 if a == 0 or a < Fraction(2) ** (1 - BIAS) else floor_log2(a) + BIAS


def normalize(a):
    m, exponent = a, 0
    while m != 0:
        e = biased_exponent(m) - BIAS
        k = (e * 19728) >> 16
        if k == 0:
            break
        exponent += k
        m = scale(Value(False, m), -k).magnitude
    return m, exponent


def generate_digits(m, count):
    product = extended(m * 10**17)
    v = product.numerator // product.denominator
    rest = product - v
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and v % 2 == 1):
        v += 1
    digits = ["0"]
    if v >= 10**18:
        v -= 10**18
        digits[0] = "1"
    digits += list(f"{v:018d}")
    if count >= 18:
        return digits + ["0"] * (count - 18)
    if digits[count + 1] >= "5":
        i = count
        while digits[i] == "9":
            digits[i] = "0"
            i -= 1
        digits[i] = str(int(digits[i]) + 1)
    return digits


def exponent_form(negative, m, exponent, w):
    n = min(max(w - 8, 2), 18)
    digits = generate_digits(m, n)
    if digits[0] == "1":
        exponent += 1
        shown = digits[0:n]
    else:
        shown = digits[1 : n + 1]
    text = ("-" if negative else " ") + shown[0] + "." + "".join(shown[1:])
    text += "E" + ("-" if exponent < 0 else "+") + f"{abs(exponent):04d}"
    return " " * max(w - n - 8, 0) + text


def format_fixed(x, w, d):
    w = min(w, 255)
    if x.is_inf():
        name = "-Inf" if x.negative else "+Inf"
        return " " * max(w - len(name), 0) + name
    a = x.magnitude
    if d < 0:
        m, exponent = normalize(a)
        return exponent_form(x.negative, m, exponent, w)
    d = min(d, 216)
    m, exponent = a, 0
    if a >= 10:
        m, exponent = normalize(a)
        if exponent > 35:
            return exponent_form(x.negative, m, exponent, w)
    i = exponent + 1
    digits = generate_digits(m, i + d)
    start = 1
    if digits[0] == "1":
        i += 1
        start = 0
    shown = digits[start : start + i]
    fraction = digits[start + i : start + i + d]
    length = i + (1 if x.negative else 0) + (d + 1 if d > 0 else 0)
    text = " " * max(w - length, 0) + ("-" if x.negative else "") + "".join(shown)
    if d > 0:
        text += "." + "".join(fraction)
    return text


def random_token(rng):
    def digits(n):
        return "".join(rng.choice("0123456789") for _ in range(n))

    kind = rng.randrange(10)
    sign = rng.choice(["", "", "-", "+"])
    if kind == 0:  # long integers: the digit steps round
        return sign + digits(rng.randrange(18, 40))
    if kind == 1:  # near the double's ends
        exponent = rng.choice([308, 307, -307, -308, -320, -323, -324])
        return sign + digits(1) + "." + digits(rng.randrange(1, 20)) + f"e{exponent}"
    if kind == 2:  # near the extended range's ends and the scaling limit
        exponent = rng.choice([4931, 4932, 4933, -4931, -4951, -4950, 5119, 5120, -5119, -5120])
        return sign + digits(rng.randrange(1, 4)) + f"e{exponent}"
    if kind == 3:  # decimal fractions
        return sign + digits(rng.randrange(0, 6)) + "." + digits(rng.randrange(1, 25))
    if kind == 4:  # not numbers
        good = digits(rng.randrange(1, 5)) + "." + digits(2)
        at = rng.randrange(len(good) + 1)
        return sign + good[:at] + rng.choice("x.,eE+-$") + good[at:]
    if kind == 5:  # exponents of every size
        mantissa = digits(rng.randrange(1, 20))
        return sign + mantissa + rng.choice("eE") + rng.choice(["", "-", "+"]) + str(rng.randrange(0, 700))
    if kind == 6:  # 64 characters, the longest token
        text = sign + digits(30) + "." + digits(30)
        return text[:64]
    return sign + digits(rng.randrange(1, 17)) + "." + digits(rng.randrange(0, 17)) + "e" + str(rng.randrange(-340, 340))


FIXED_TOKENS = [
    "3", "-2", "7.5", "+.5", "5.", ".", "-.", "e5", "-0", "1E5", "1e007", "1e-0", "00012",
    "0.1", "2.538327", "57482338707189014917", "1.7976931348623158e308",
    "1.7976931348623159e308", "1e309", "1e4932", "1e4933", "1e5120", "0e5120", "-0e5120",
    "-1e5120", "1e-400", "-1e-400", "-1e-5120", "5e-324", "abc", "$10", "INF", "NaN", "0x10",
    "+", "-", "--5", "12.5x", "-5x", "1,5", "1.2.3", "1e", "1e+", "1e5.5", "E",
    "18446744073709551615", "18446744073709551616", "99999999999999999999", "4.9406564584124654e-324",
    "2.2250738585072011e-308", "2.2250738585072014e-308", "1.18973149535723176502e4932",
    # Quotients of 17 to 19 digits past 2^53: on a half-way point, a hair from one,
    # and far from one.
    "9007199254740991.5", "4503599627370496.5", "30486.101895918835", "340000857.47255072",
    "44298731422112636.0", "0.12345678901234567", "-922337203685477580.7", "9999999999999999.999",
    "1.2345678901234567e-05", "-9.8765432109876543e-3", "30486101895918835e-12",
    # Products stored in one pass: on a double's half-way point, or a 64-bit
    # rounding onto one, after one product, after an exact one and after a
    # rounded one; the largest double and past it.
    "4e23", "970991380e11", "688e215", "2492e100", "69528013412261331e284", "5061409278e155",
    "-1.7976931348623157e308", "17976931348623158e292",
    # 20 digits at a scale of 0, stored from their value: next to a half-way
    # point (the three values left to the steps), past 2^64, the point among them.
    "83623675779371376643", "62818661760517787652", "85793210444592472060",
    "18446744073709551617", "-1844674407370955161.6e1", "12345678.901234567890e12",
    "98765432000000000000",
    # Zeros first: 19 digits past them an exact integer still, 20 not.
    "0.0012345678901234567", "-0.00098765432109876543", "000000000000000000001234.5e3",
    "0.000000000000000000000009999999999999999999", "00000000000000000009999999999999999999",
    "0000000000000000000018446744073709551615", "00000000000000000000",
    "0.00000000000000000000000000000000000012345678901234567e40",
]


def random_value(rng):
    kind = rng.randrange(6)
    sign = rng.choice([0, 0x8000])
    if kind == 0:  # doubles, as the dialogue writes them
        exponent = rng.randrange(-1074, 1024)
        return from_bits((rng.getrandbits(53) | (1 << 52)) << 11, sign | (BIAS + exponent))
    if kind == 1:  # near the field's rounding points
        base = Fraction(rng.randrange(0, 10**6), 10**3) + Fraction(rng.choice([5, 4, 6]), 10**4)
        v = extended(base)
        return Value(sign != 0, v)
    if kind == 2:  # anywhere in the extended range
        field = rng.randrange(1, 0x7FFF)
        return from_bits(rng.getrandbits(64) | (1 << 63), sign | field)
    if kind == 3:  # denormals
        return from_bits(rng.getrandbits(rng.randrange(1, 64)), sign)
    if kind == 4:  # near 2^120, where the exponent form begins
        return from_bits(rng.getrandbits(64) | (1 << 63), sign | (BIAS + rng.randrange(100, 130)))
    return from_bits(rng.getrandbits(64) | (1 << 63), sign | (BIAS + rng.randrange(-70, 70)))


def reader_table(rng):
    lines = [read_token(t) for t in FIXED_TOKENS]
    lines += [read_token(random_token(rng)) for _ in range(3000)]
    return lines


def formatter_table(rng):
    lines = []
    widths = [8, 8, 8, 0, 1, 10, 20, 30, 255, 300, -5]
    for _ in range(3000):
        value = random_value(rng)
        if rng.randrange(50) == 0:
            value = Value(value.negative, INF)
        w = rng.choice(widths)
        d = rng.choice([3, 3, 3, 0, 1, 2, 5, 10, 17, 18, 20, 40, 216, 300, -1, -3])
        significand, field = extended_bits(value)
        lines.append(f"{field:04X}:{significand:016X}\t{w}\t{d}\t{format_fixed(value, w, d)}")
    return lines


def main():
    rng = random.Random(11)
    table = {"reader": reader_table, "formatter": formatter_table}[sys.argv[1]]
    print("\n".join(table(rng)))


if __name__ == "__main__":
    main()
