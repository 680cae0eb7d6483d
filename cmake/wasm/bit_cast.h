// std::bit_cast for the WebAssembly build, whose C++ library (libc++ 13) lacks it; forced into
// every compile of that build by cmake/Emscripten.cmake.
#pragma once

#include <bit>

#if !defined(__cpp_lib_bit_cast)
namespace std {
// NOTE: the compiler's builtin does the work; only the library's declaration is missing.
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
