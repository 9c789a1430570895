// Fuzzes what the companion reads back from its ticker download helper: the reply on the
// helper's output, and the helper's arguments (split at NUL bytes). A reply gives content no
// longer than the limit or one of the ticker's two failures; what the arguments parse to is
// formatted back to the same request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ticker/TickerMessages.h"
#include "ticker/process/TickerFetchProcess.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr std::size_t kLimit = 64;
    const ticker::FetchResult result = ticker::ParseFetchReply(text, kLimit);
    if (result.Ok() ? result.content.size() > kLimit
                    : (!result.content.empty() || (result.error != ticker::kFailedToDownload &&
                                                   result.error != ticker::kFailedToOpen))) {
        std::abort();
    }

    std::vector<std::string> arguments(1);
    for (const char c : text) {
        if (c == '\0') {
            arguments.emplace_back();
        } else {
            arguments.back() += c;
        }
    }
    ticker::FetchRequest request;
    std::string error;
    if (ticker::ParseFetchHelperArguments(arguments, request, error)) {
        ticker::FetchRequest again;
        if (!ticker::ParseFetchHelperArguments(ticker::FetchHelperArguments(request), again,
                                               error) ||
            again.url != request.url || again.directory != request.directory ||
            again.caFile != request.caFile || again.maxBytes != request.maxBytes ||
            again.connectTimeoutMs != request.connectTimeoutMs ||
            again.totalTimeoutMs != request.totalTimeoutMs) {
            std::abort();
        }
    }
    return 0;
}
