// An outside program of max3's numbers through its C++ interface: every
// number of standard input written in max3's 8:3 field, a line each.
#include <iostream>
#include <iterator>
#include <max3/numbers.hpp>
#include <string>

int main() {
  const std::string input{std::istreambuf_iterator<char>(std::cin), {}};
  std::string_view text = input;
  for (auto number = max3::numbers::next_real(text); number.status != MAX3_END;
       number = max3::numbers::next_real(text)) {
    const max3::numbers::Field field = max3::numbers::format_fixed(number.value(), 8, 3);
    if (!field.ok()) return 1;
    std::cout << field.view() << '\n';
  }
  return 0;
}
