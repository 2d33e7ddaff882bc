// Emscripten's C library has no mount(2). The save tests that need a small full disk ask for
// one and skip themselves when it is refused; this refuses, as a system without the call would.
#include <cerrno>

extern "C" int mount(const char*, const char*, const char*, unsigned long, const void*) {
    errno = ENOSYS;
    return -1;
}

extern "C" int umount2(const char*, int) {
    errno = ENOSYS;
    return -1;
}
