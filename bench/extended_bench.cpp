// The soft x87 extended operations: time per operation, and per ray of march arithmetic beside
// the x87 doing the same.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "render/extended.h"
#include "render/fpu.h"

namespace {

// Times the software extended-precision operations singly and then chained as along a ray. Each
// benchmark rebuilds the same inputs from a fixed seed before its timed loop and handles kCount
// items per iteration. PerItem must be given that same count, or the time per item comes out wrong
// by their ratio.
constexpr int kCount = 1024;

// Flight-like singles: view-ray components, their z, the step count t and map positions.
struct RayValues {
    // The vectors run in parallel: index i in each belongs to the same ray coordinate.
    std::vector<float> x, z, t, pos;
};

RayValues MakeRayValues() {
    RayValues values;
    std::uint32_t state = 12345;
    auto next = [&state](float lo, float hi) {
        // The shift keeps the top 24 bits, which a float holds exactly, and the last factor is
        // 2^-24, so the fraction lies in [0, 1): 8388608 gives 0.5, the middle of the range.
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
    };
    for (int i = 0; i < kCount; ++i) {
        values.x.push_back(next(-12.1f, 12.1f));
        // z stays negative and clear of zero, so the benchmarks can divide by it.
        values.z.push_back(next(-96.7f, -0.5f));
        // Rounds to eighths: 100.3 becomes 802 / 8 = 100.25.
        values.t.push_back(std::round(next(16.0f, 528.0f) * 8) / 8);
        values.pos.push_back(next(-33554432.0f, 33554432.0f));
    }
    return values;
}

void PerItem(benchmark::State& state, double items) {
    // The rate is items times iterations over time, and kInvert turns it into time per item: 1024
    // items in 2.048 microseconds read as 2 ns.
    state.counters["per_op"] = benchmark::Counter(
        items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One binary operation over kCount operand pairs of the march's kind (quotients, products, sums).
template <Extended (*Op)(Extended, Extended)>
void Binary(benchmark::State& state) {
    const RayValues values = MakeRayValues();
    std::vector<Extended> a, b;
    for (int i = 0; i < kCount; ++i) {
        const Extended step =
            ExtendedDiv(ExtendedFromFloat(values.x[i]), ExtendedFromFloat(values.z[i]));
        a.push_back(ExtendedAdd(ExtendedMul(ExtendedFromFloat(values.t[i]), step),
                                ExtendedFromFloat(values.pos[i])));
        // Addition gets the step, as when a march moves on by one sample; multiplication and
        // division get z.
        b.push_back(Op == ExtendedAdd ? step : ExtendedFromFloat(values.z[i]));
    }
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            benchmark::DoNotOptimize(Op(a[i], b[i]));
        }
    }
    PerItem(state, kCount);
}
BENCHMARK(Binary<ExtendedAdd>)->Name("Extended/add");
BENCHMARK(Binary<ExtendedMul>)->Name("Extended/mul");
BENCHMARK(Binary<ExtendedDiv>)->Name("Extended/div");

void ToInt64(benchmark::State& state) {
    const RayValues values = MakeRayValues();
    std::vector<Extended> a;
    for (int i = 0; i < kCount; ++i) {
        // At most 2^25 over at least 0.5 gives a magnitude of no more than 2^26, well inside the
        // 64-bit range.
        a.push_back(ExtendedDiv(ExtendedFromFloat(values.pos[i]), ExtendedFromFloat(values.z[i])));
    }
    for (auto _ : state) {
        for (const Extended& x : a) {
            benchmark::DoNotOptimize(ExtendedToInt64(x));
        }
    }
    PerItem(state, kCount);
}
BENCHMARK(ToInt64)->Name("Extended/to_int64");

void FromFloat(benchmark::State& state) {
    const RayValues values = MakeRayValues();
    for (auto _ : state) {
        for (const float f : values.x) {
            benchmark::DoNotOptimize(ExtendedFromFloat(f));
        }
    }
    PerItem(state, kCount);
}
BENCHMARK(FromFloat)->Name("Extended/from_float");

// The arithmetic of one coordinate of a ray that takes all 33 samples: division, product, sum,
// then 33 roundings to integer and 33 additions.
void SoftCoordinate(benchmark::State& state) {
    const RayValues values = MakeRayValues();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            const Extended step =
                ExtendedDiv(ExtendedFromFloat(values.x[i]), ExtendedFromFloat(values.z[i]));
            Extended u = ExtendedAdd(ExtendedMul(ExtendedFromFloat(values.t[i]), step),
                                     ExtendedFromFloat(values.pos[i]));
            std::int64_t sum = 0;
            for (int sample = 0; sample < 33; ++sample) {
                sum += ExtendedToInt64(u);
                // Each sum feeds the next, so the additions cannot overlap and their latency
                // counts, unlike the independent pairs in Binary.
                u = ExtendedAdd(u, step);
            }
            benchmark::DoNotOptimize(sum);
        }
    }
    PerItem(state, kCount);
}
BENCHMARK(SoftCoordinate)->Name("Extended/coordinate_33_samples/soft");

void X87Coordinate(benchmark::State& state) {
    // A 64-bit significand marks the x87 format. Where long double is a plain double, the loop
    // would time different arithmetic, so the benchmark reports an error instead of a misleading
    // figure.
    if (std::numeric_limits<long double>::digits != 64) {
        state.SkipWithError("long double is not the x87 format here");
        return;
    }
    const RayValues values = MakeRayValues();
    SetExtendedPrecision();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // The cast makes the division long double; step then carries that type into the
            // product and sum below.
            const long double step = static_cast<long double>(values.x[i]) / values.z[i];
            long double u = static_cast<long double>(values.t[i]) * step + values.pos[i];
            std::int64_t sum = 0;
            for (int sample = 0; sample < 33; ++sample) {
                sum += std::llrint(u);
                u += step;
            }
            benchmark::DoNotOptimize(sum);
        }
    }
    PerItem(state, kCount);
}
BENCHMARK(X87Coordinate)->Name("Extended/coordinate_33_samples/x87");

}  // namespace
