#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// What the charge service's probe ("tovrin-daemon --probe --json") says about
// this Mac, as the application reads its one JSON object.
namespace app::probe {

struct Supported {
    std::string mode = "?";               // the charge-control mechanism
    std::optional<std::string> discharge; // how forced discharge works, when it can
    bool led = false;                     // the MagSafe light can be driven
    bool operator==(const Supported&) const = default;
};

enum class Unsupported { unknownHardware, systemLocked };

// Why the check did not run, or gave nothing readable: the user's sentence.
struct Failed {
    QString reason;
    bool operator==(const Failed&) const = default;
};

using Result = std::variant<Supported, Unsupported, Failed>;

// The probe's standard output, whatever the child printed.
Result fromAnswer(std::string_view output);

// The sentence for a refusal; `macOSMajor` names the version that closed the way.
QString message(Unsupported kind, long long macOSMajor);

QString senseless();   // an answer that is no JSON object
QString missingPart(); // no service executable in the bundle

} // namespace app::probe
