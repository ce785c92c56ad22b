/*
 * Reads the probe's JSON answer into one of three outcomes and supplies the user's sentences.
 * fromAnswer parses without exceptions. Anything that is not a JSON object becomes Failed with the
 * senseless text, an object whose supported is true becomes Supported, and every other object
 * becomes Unsupported, chosen by its reason.
 */
#include "Logic/Service/ProbeAnswer.hpp"

#include <QCoreApplication>
#include <nlohmann/json.hpp>

namespace app::probe {

QString senseless() {
    return QCoreApplication::translate("HardwareProbe",
                                       "The check gave an answer Tovrin couldn\u2019t make sense of.");
}

QString missingPart() {
    return QCoreApplication::translate("HardwareProbe",
                                       "Part of Tovrin is missing. Download it again and try once more.");
}

Result fromAnswer(std::string_view output) {
    // With exceptions off, input that does not parse yields a discarded value, which is not an
    // object and so ends at the next line.
    const auto answer = nlohmann::json::parse(output, nullptr, false);
    if (!answer.is_object()) return Failed{senseless()};
    // Gives a member only when it is a string, so a number or null under mode or discharge reads
    // as absent.
    auto text = [&](const char* key) -> std::optional<std::string> {
        const auto it = answer.find(key);
        if (it == answer.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    // value with a null default keeps a missing supported key from throwing; it then compares
    // unequal to true.
    if (answer.value("supported", nlohmann::json()) == true) {
        const auto led = answer.find("led");
        // A missing mode reads as "?", and the light counts only when led is the boolean true.
        return Supported{text("mode").value_or("?"), text("discharge"),
                         led != answer.end() && led->is_boolean() && led->get<bool>()};
    }
    // Any reason other than "system-locked", including none, reads as unknown hardware.
    return text("reason") == "system-locked" ? Unsupported::systemLocked : Unsupported::unknownHardware;
}

QString message(Unsupported kind, long long macOSMajor) {
    if (kind == Unsupported::systemLocked)
        return QCoreApplication::translate(
                   "HardwareProbe", "macOS %1 changed the way charging is controlled, and Tovrin can\u2019t "
                                    "hold a limit on it yet. We\u2019re working on it, and it will arrive as "
                                    "an update.")
            .arg(macOSMajor);
    return QCoreApplication::translate("HardwareProbe",
                                       "Tovrin couldn\u2019t find a way to control charging on "
                                       "this Mac. It needs an Apple Silicon Mac, an M1 or newer.");
}

} // namespace app::probe
