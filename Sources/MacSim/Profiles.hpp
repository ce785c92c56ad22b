#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Mac models the simulated Mac can play.
namespace macsim {

enum class Access {
    readWrite,
    readOnly,
    closed, // the OS keeps it from every user client: the call itself fails
};

struct KeySpec {
    std::string name;
    uint8_t size = 1;
    std::string type = "ui8 ";
    Access access = Access::readWrite;
};

enum class AdapterCut { none, chie, ch0i, ch0j };

struct Profile {
    std::string name;
    std::string summary;
    std::string model;
    std::string productName;
    int macOSMajor = 15;
    std::vector<KeySpec> keys;
    AdapterCut adapterCut = AdapterCut::none;
    bool light = false;       // "ACLC" exists
    bool nativeLimit = false; // the smart-charge client exists and answers set-limit
    bool battery = true;      // false: a desktop
    int designCapacityMAh = 0;
    int cycleCount = 0;
    int adapterWatts = 0;
};

const std::vector<Profile>& profiles();
const Profile* findProfile(std::string_view name);
inline constexpr std::string_view defaultProfile = "single-key";

} // namespace macsim
