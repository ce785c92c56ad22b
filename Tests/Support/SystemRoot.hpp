#pragma once

// Each test's own system root. A test program that links this gets a fresh
// directory under /tmp before main, exported as TOVRIN_SYSROOT (so the
// platform layer, which reads it once, never reads another) and removed when
// the process exits; it is emptied before every test and after it, so that
// nothing one test leaves there (a file, a pipe in place of config.json, a
// lock) reaches the next one when the program runs whole, by hand. Processes
// a test starts inherit it; MacSims started one after the other within a test
// share it, so a restarted one keeps the saved keys.

#include <filesystem>

namespace tovrin::test {

const std::filesystem::path& systemRoot();

} // namespace tovrin::test
