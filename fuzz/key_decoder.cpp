// The key decoder on what a terminal may send, cut into reads of any length that arrive
// after any silence: every key is a PC key, the waits it asks for are bounded, and what
// it holds over from one read to the next stays small. Half the time the decoder is a
// terminal type's, its entry's key strings made up too.
#include <fuzzer/FuzzedDataProvider.h>

#include "frontends/tty/key_decoder.h"
#include "fuzz_check.h"

using frontends::tty::EntryStrings;
using frontends::tty::KeyDecoder;

namespace {

KeyDecoder decoder_of(FuzzedDataProvider& input) {
    if (!input.ConsumeBool()) return KeyDecoder{};
    EntryStrings entry;
    const auto names = frontends::tty::key_capabilities();
    for (int count = input.ConsumeIntegralInRange(0, 8); count > 0; --count) {
        const std::string_view name = names[input.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)];
        // Most entries' keys begin with ESC.
        std::string sequence = input.ConsumeBool() ? std::string("\x1b") : std::string();
        sequence += input.ConsumeRandomLengthString(8);
        entry[std::string(name)] = sequence;
    }
    return KeyDecoder(entry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    KeyDecoder decoder = decoder_of(input);
    std::size_t fed = 0;
    std::size_t reads = 0;
    while (input.remaining_bytes() > 0) {
        const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 64);
        // Mostly bytes close together, sometimes a pause past the timeouts.
        const int elapsed_ms = input.ConsumeBool() ? input.ConsumeIntegralInRange(0, 60)
                                                   : input.ConsumeIntegralInRange(-5, 2000);
        const std::string bytes = input.ConsumeBytesAsString(length);
        const vpc::KeyBytes keys = decoder.feed(bytes, elapsed_ms);
        fed += bytes.size();
        ++reads;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            FUZZ_CHECK(keys[i] >= 0 && keys[i] <= 255);
            if (keys[i] == 0) {  // 0 and its scan code come together
                FUZZ_CHECK(i + 1 < keys.size());
                ++i;
            }
        }
        const int limit = decoder.wait_limit_ms();
        FUZZ_CHECK(limit >= -1 && limit <= KeyDecoder::paste_timeout_ms);
        // Held over: at most a sequence's longest prefix per read.
        FUZZ_CHECK(decoder.rescanned_bytes() <= reads * 64 + fed / 4);
    }
    // Silence ends whatever was pending: nothing waits for ever.
    decoder.feed("", KeyDecoder::paste_timeout_ms);
    FUZZ_CHECK(decoder.wait_limit_ms() == -1);
    return 0;
}
