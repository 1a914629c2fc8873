// A benchmark program whose only benchmark cannot measure.
#include <benchmark/benchmark.h>

namespace {

void BM_NothingToMeasure(benchmark::State& state) {
    state.SkipWithError("nothing to measure");
}
BENCHMARK(BM_NothingToMeasure);

} // namespace
