#pragma once

// The process's local time zone while a test runs, the one before put back
// after: TZ for the C library and Qt, and ICU's default zone for the
// application's calendar and date formats.
//
//   TEST(HistoryStore, DaysRunFromLocalMidnight) {
//       const tovrin::test::LocalZone paris("Europe/Paris");
//       ...
//   }
//
// A test that reads a date or an hour holds one, so that it passes whatever
// zone it is started in and whichever tests ran before it in the process.

#include <optional>
#include <string>

namespace tovrin::test {

class LocalZone {
  public:
    explicit LocalZone(const char* zone);
    ~LocalZone();
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

  private:
    std::optional<std::string> previousTz_;
    std::string previousDefault_; // ICU's default zone's identifier
};

} // namespace tovrin::test
