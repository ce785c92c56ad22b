#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The checks of the self-test and their French report.
class SelfTestReport {
  public:
    void expect(bool condition, std::string_view label);

    // Values in their text form ("got" and "want" are shown on failure).
    void expectEqual(std::string_view got, std::string_view want, std::string_view label);
    void expectEqual(long long got, long long want, std::string_view label);
    void expectEqual(std::optional<long long> got, std::optional<long long> want, std::string_view label);

    int checks() const { return checks_; }
    const std::vector<std::string>& failures() const { return failures_; }

    // The summary printed at the end, each line ending in a line feed.
    std::string summary() const;
    int exitStatus() const { return failures_.empty() ? 0 : 1; }

  private:
    int checks_ = 0;
    std::vector<std::string> failures_;
};
