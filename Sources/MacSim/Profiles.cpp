/*
 * Builds the fixed table of Mac models once and hands out references into it. Each profile's key
 * list starts from the sensor keys every battery Mac answers and adds its own charge-control keys.
 * For macOS 27 and later, build appends the closed charge keys afterwards, so they come last.
 * findProfile scans the table by name and returns a pointer into it, or null.
 */
#include "Profiles.hpp"

namespace macsim {

namespace {

// Keys every Mac with a battery answers, whatever its charge mechanism.
std::vector<KeySpec> sensors(bool mirror) {
    // Each entry gives name, size in bytes, type code and access; type codes are four characters,
    // padded with a space where shorter.
    std::vector<KeySpec> keys = {
        {"AC-W", 1, "si8 ", Access::readOnly},
        {"TB0T", 4, "flt ", Access::readOnly},
        {"CHSC", 1, "ui8 ", Access::readOnly},
    };
    // Only the firmware-band, native-limit and locked profiles ask for the mirror key "bfG0".
    if (mirror) keys.push_back({"bfG0", 1, "ui8 ", Access::readOnly});
    return keys;
}

// Takes the base list by value, so each profile gets its own copy with the extra keys appended at
// the end.
std::vector<KeySpec> with(std::vector<KeySpec> keys, std::initializer_list<KeySpec> more) {
    keys.insert(keys.end(), more);
    return keys;
}

// From macOS 27 the charge keys are still listed but closed: the inhibit keys
// read empty and the band keys refuse every call.
std::vector<KeySpec> closedKeys() {
    // A size of zero makes the inhibit keys read empty, while the band keys keep their sizes but
    // Access::closed makes every call on them fail.
    return {{"CHTE", 0, "ui32", Access::readOnly}, {"CH0B", 0, "hex_", Access::readOnly},
            {"CH0C", 0, "hex_", Access::readOnly}, {"bfF0", 1, "ui8 ", Access::closed},
            {"bfD0", 4, "ui32", Access::closed},   {"bfE0", 4, "ui32", Access::closed}};
}

std::vector<Profile> build() {
    std::vector<Profile> list;
    // Aggregate fields in order: name, summary, model, product name, macOS major, keys, adapter
    // cut, light, native limit, battery, design capacity in mAh, cycle count and adapter watts.
    list.push_back({"single-key", "charge inhibit \"CHTE\", adapter cut \"CHIE\", MagSafe light", "Mac15,6",
                    "MacBook Pro (14-inch, Nov 2023)", 15,
                    with(sensors(false), {{"CHTE", 4, "ui32"}, {"CHIE", 1, "hex_"}, {"ACLC", 1, "ui8 "}}),
                    AdapterCut::chie, true, false, true, 6075, 87, 96});
    list.push_back({"key-pair", "charge inhibit \"CH0B\"+\"CH0C\", adapter cut \"CH0J\"", "MacBookAir10,1",
                    "MacBook Air (M1, 2020)", 13,
                    with(sensors(false), {{"CH0B", 1, "hex_"}, {"CH0C", 1, "hex_"}, {"CH0J", 1, "ui8 "}}),
                    AdapterCut::ch0j, false, false, true, 4380, 312, 30});
    list.push_back(
        {"key-pair-ch0i", "charge inhibit \"CH0B\"+\"CH0C\", adapter cut \"CH0I\", MagSafe light", "Mac14,2",
         "MacBook Air (M2, 2022)", 14,
         with(sensors(false),
              {{"CH0B", 1, "hex_"}, {"CH0C", 1, "hex_"}, {"CH0I", 1, "ui8 "}, {"ACLC", 1, "ui8 "}}),
         AdapterCut::ch0i, true, false, true, 4490, 145, 35});
    list.push_back(
        {"firmware-band", "firmware band \"bfF0\"/\"bfD0\"/\"bfE0\", no adapter cut, MagSafe light",
         "Mac16,8", "MacBook Pro (14-inch, 2024)", 26,
         with(sensors(true),
              {{"bfF0", 1, "ui8 "}, {"bfD0", 4, "ui32"}, {"bfE0", 4, "ui32"}, {"ACLC", 1, "ui8 "}}),
         AdapterCut::none, true, false, true, 6249, 21, 70});
    // native-limit and locked differ only in summary and the nativeLimit flag, so they share keys
    // and figures.
    list.push_back({"native-limit", "macOS 27: charge keys closed, macOS's own limit available", "Mac17,2",
                    "MacBook Pro (14-inch, 2025)", 27, with(sensors(true), {{"ACLC", 1, "ui8 "}}),
                    AdapterCut::none, true, true, true, 6249, 5, 70});
    list.push_back({"locked", "macOS 27: charge keys closed and no macOS limit to drive", "Mac17,2",
                    "MacBook Pro (14-inch, 2025)", 27, with(sensors(true), {{"ACLC", 1, "ui8 "}}),
                    AdapterCut::none, true, false, true, 6249, 5, 70});
    list.push_back({"no-key", "a laptop without any known charge-control key", "MacBookPro16,1",
                    "MacBook Pro (16-inch, 2019)", 14, sensors(false), AdapterCut::none, false, false, true,
                    8790, 402, 96});
    // The desktop has no keys at all, battery false, and zero capacity, cycles and watts.
    list.push_back({"desktop",
                    "a Mac mini: no battery",
                    "Mac14,3",
                    "Mac mini (2023)",
                    15,
                    {},
                    AdapterCut::none,
                    false,
                    false,
                    false,
                    0,
                    0,
                    0});
    // Runs after every profile is listed, so closed keys follow each profile's own keys; here only
    // native-limit and locked are on 27.
    for (auto& p : list) {
        if (p.macOSMajor >= 27) {
            auto closed = closedKeys();
            p.keys.insert(p.keys.end(), closed.begin(), closed.end());
        }
    }
    return list;
}

} // namespace

const std::vector<Profile>& profiles() {
    // A function-local static is built once, even with concurrent first callers, and lives for the
    // whole program, so returned references and findProfile pointers stay valid.
    static const std::vector<Profile> list = build();
    return list;
}

// Exact, case-sensitive match; the first match wins, and null when none matches.
const Profile* findProfile(std::string_view name) {
    for (const auto& p : profiles())
        if (p.name == name) return &p;
    return nullptr;
}

} // namespace macsim
