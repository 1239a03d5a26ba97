// A name resolver that never answers, for the tests and benchmarks that prove no main-thread call
// waits on a lookup. Linked into a program (or preloaded with LD_PRELOAD), it takes over
// getaddrinfo: names under "hang.test" hang as behind a DNS server that never replies, every
// other name goes to the system's resolver. With HANGING_RESOLVER_MARK=FILE in the environment,
// each hanging lookup appends a byte to FILE.
// Depends on POSIX (dlsym) only.
#pragma once

extern "C" {
// Lookups of hanging names started since the program began, and lookups of any name (thread-safe).
int hangingResolverLookups();
int resolverLookups();
// Lets every hanging lookup, and every later one, fail as a resolver time-out would.
void hangingResolverRelease();
}
