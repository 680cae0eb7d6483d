// The capture's progress bar, drawn on standard error when a person watches.
#include "tools/capture/progress.h"

#include "tools/common/streams.h"

namespace {

constexpr auto kQuietPeriod = std::chrono::seconds(1);
constexpr auto kRedrawPeriod = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;

void Draw(const Progress& progress, std::uint32_t done, std::chrono::steady_clock::time_point now) {
    // Widened to 64 bits because `done` * 40 would wrap a 32-bit value from 107,374,183 frames on.
    // With 50 of 200 done, 10 cells are filled. `total` must not be 0.
    const int filled = static_cast<int>(std::uint64_t{done} * kBarWidth / progress.total);
    char bar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i) {
        bar[i] = i < filled ? '#' : '.';
    }
    bar[kBarWidth] = '\0';
    const double seconds = std::chrono::duration<double>(now - progress.start).count();
    // The carriage return without a newline makes each bar overwrite the one before; EndProgress
    // moves off the line.
    std::fprintf(progress.stream, "\r[%s] %u/%u frames, %.1f s", bar, static_cast<unsigned>(done),
                 static_cast<unsigned>(progress.total), seconds);
    std::fflush(progress.stream);
}

}  // namespace

void BeginProgress(Progress& progress, std::FILE* stream, std::uint32_t total) {
    progress = Progress{};
    // With a null stream `shown` never becomes true, so EndProgress prints nothing either.
    progress.stream = IsTerminal(stream) ? stream : nullptr;
    progress.total = total;
    progress.start = std::chrono::steady_clock::now();
}

void UpdateProgress(Progress& progress, std::uint32_t done) {
    if (progress.stream == nullptr) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // A capture finished within the quiet second shows no bar at all. After that, redraws are at
    // least 100 ms apart, except that the last frame is drawn regardless, so the bar ends full.
    if (now - progress.start < kQuietPeriod ||
        (progress.shown && now - progress.lastDrawn < kRedrawPeriod && done < progress.total)) {
        return;
    }
    Draw(progress, done, now);
    progress.shown = true;
    progress.lastDrawn = now;
}

void EndProgress(Progress& progress) {
    if (progress.shown) {
        std::fputc('\n', progress.stream);
    }
    progress.shown = false;
}
