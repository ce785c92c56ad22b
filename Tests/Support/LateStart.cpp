// Starts chosen programs late, as a loaded machine does. Preloaded into a test
// program, it sleeps before each exec of a program of the given file name, and
// leaves itself out of that program's environment (the service refuses a
// client that carries loader variables), and out of every other's.
//
//   TOVRIN_LATE_START=3:Tovrin LD_PRELOAD=$PWD/build/Tests/Support/liblate-start.so service_tests
//
// "SECONDS:NAME,NAME..."; "SECONDS" alone means the message clients, whose
// file is "Tovrin"; the name "*" means every program.
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

extern char** environ;

namespace {

using Exec = int (*)(const char*, char* const[], char* const[]);

unsigned lateSeconds(const char* path) {
    const char* spec = std::getenv("TOVRIN_LATE_START");
    if (!spec) return 0;
    char* end = nullptr;
    const unsigned long seconds = std::strtoul(spec, &end, 10);
    const char* names = *end == ':' ? end + 1 : "Tovrin";
    const char* slash = std::strrchr(path, '/');
    const char* file = slash ? slash + 1 : path;
    const std::size_t length = std::strlen(file);
    for (const char* name = names; *name;) {
        const std::size_t n = std::strcspn(name, ",");
        if ((n == 1 && *name == '*') || (n == length && std::strncmp(name, file, n) == 0))
            return static_cast<unsigned>(seconds);
        name += n + (name[n] == ',');
    }
    return 0;
}

} // namespace

extern "C" int execve(const char* path, char* const argv[], char* const envp[]) {
    static const auto real = reinterpret_cast<Exec>(dlsym(RTLD_NEXT, "execve"));
    if (const unsigned seconds = lateSeconds(path)) ::sleep(seconds);
    // In a child between fork and exec: no allocation.
    constexpr std::size_t most = 4096;
    char* kept[most + 1];
    std::size_t n = 0;
    for (char* const* e = envp; *e && n < most; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0) kept[n++] = *e;
    kept[n] = nullptr;
    return real(path, argv, kept);
}

extern "C" int execv(const char* path, char* const argv[]) {
    return execve(path, argv, environ);
}
