// Coverage for libFuzzer from GCC's -fsanitize-coverage=trace-pc: GCC calls
// __sanitizer_cov_trace_pc at every basic block, and this records each call in an 8-bit counter
// picked by the caller's address, in one table libFuzzer reads as it reads the counters Clang's
// inline-8bit-counters emit. Distinct blocks may share a counter; with 64 Ki counters that is
// rare enough for the guidance to work.
//
// Built without instrumentation: the handler must not call itself.

#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);

namespace {

constexpr std::size_t counterCount = std::size_t{1} << 16;
alignas(4096) std::uint8_t counters[counterCount];

__attribute__((constructor)) void registerCounters() {
    __sanitizer_cov_8bit_counters_init(counters, counters + counterCount);
}

} // namespace

extern "C" __attribute__((no_sanitize("address", "undefined"))) void __sanitizer_cov_trace_pc() {
    const auto caller = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    ++counters[(caller ^ (caller >> 16)) & (counterCount - 1)];
}

// GCC's trace-cmp also reports comparisons of reals, which libFuzzer has no use for.
extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}
