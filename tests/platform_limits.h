// What a test program cannot do in the browser build (wasm under node): tests that need one of
// these skip themselves there, with the reason, and run everywhere else.
#pragma once

namespace pw::test {

#if defined(__EMSCRIPTEN__)
inline constexpr bool kThreads = false;
inline constexpr bool kStderrCapture = false;
inline constexpr bool kSpawnAndSignals = false;
#else
inline constexpr bool kThreads = true;
inline constexpr bool kStderrCapture = true;
inline constexpr bool kSpawnAndSignals = true;
#endif

// The browser build has no -pthread: a page with threads needs cross-origin isolation headers,
// and the game is served as plain static files.
inline constexpr const char* kNoThreads = "no threads in the browser build";
// Under node, emscripten's stderr is node's own stream: redirecting file descriptor 2 misses it.
inline constexpr const char* kNoStderrCapture = "stderr cannot be captured in the browser build";
// Emscripten has std::system (through node) but no posix_spawn, kill or waitpid.
inline constexpr const char* kNoSpawnAndSignals = "no posix_spawn or signals to children in the browser build";

}  // namespace pw::test
