// The one way a fuzz target says that a rule broke: a trap, which libFuzzer reports with the input.
#pragma once

namespace zvfuzz {
inline void check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace zvfuzz
