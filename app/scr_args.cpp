// The Windows screensaver's command line parsed: /s, /p and /c with their window handles.
#include "app/scr_args.h"

#include <charconv>
#include <system_error>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A decimal window handle of 32 bits, the whole of `text`.
bool ParseHandle(std::string_view text, std::uint32_t& handle) {
    // from_chars takes no sign or space for an unsigned type, and reports overflow.
    std::uint32_t parsed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, code] = std::from_chars(text.data(), end, parsed);
    if (text.empty() || code != std::errc() || stop != end) {
        return false;
    }
    handle = parsed;
    return true;
}

// The handle after a switch: ":1234" or " 1234"; `given` is false when nothing follows.
bool ParseHandleArgument(std::string_view rest, bool& given, std::uint32_t& handle) {
    given = !rest.empty();
    if (!given) {
        return true;
    }
    if (rest.front() == ':') {
        rest.remove_prefix(1);
    } else if (!IsBlank(rest.front())) {
        return false;
    }
    return ParseHandle(Trimmed(rest), handle);
}

}  // namespace

ScrCommand ParseScrCommand(std::string_view commandLine) {
    constexpr ScrCommand kInvalid{ScrMode::kInvalid, 0};
    const std::string_view text = Trimmed(commandLine);
    if (text.empty()) {
        return {ScrMode::kSettings, 0};
    }
    if (text.size() < 2 || (text[0] != '/' && text[0] != '-')) {
        return kInvalid;
    }
    bool given = false;
    std::uint32_t handle = 0;
    if (!ParseHandleArgument(text.substr(2), given, handle)) {
        return kInvalid;
    }
    switch (text[1]) {
        case 's':
        case 'S':
            return given ? kInvalid : ScrCommand{ScrMode::kFullScreen, 0};
        case 'p':
        case 'P':
            return handle != 0 ? ScrCommand{ScrMode::kPreview, handle} : kInvalid;
        case 'c':
        case 'C':
            return {ScrMode::kSettings, handle};
        default:
            return kInvalid;
    }
}
