// A value that a fault handler may read. The handler interrupts the program
// anywhere, so by the language's rules it may read only lock-free atomics
// (or volatile std::sig_atomic_t); these are read and written relaxed, which
// costs a plain load or store on the byte path.
#pragma once

#include <atomic>

namespace max3 {

template <class T>
class HandlerVisible {
 public:
  constexpr HandlerVisible(T value = T{}) noexcept : value_(value) {}  // NOLINT: a value, as T is
  HandlerVisible(const HandlerVisible&) = delete;
  HandlerVisible& operator=(const HandlerVisible&) = delete;

  operator T() const noexcept { return value_.load(std::memory_order_relaxed); }  // NOLINT
  HandlerVisible& operator=(T value) noexcept {
    value_.store(value, std::memory_order_relaxed);
    return *this;
  }

 private:
  static_assert(std::atomic<T>::is_always_lock_free, "a handler may read lock-free atomics only");
  std::atomic<T> value_;
};

}  // namespace max3
