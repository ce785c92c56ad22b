#pragma once

#include "Platform/IOReturn.hpp"
#include "Profiles.hpp"
#include "Record.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The system management controller: a table of keys and the struct call that
// reads and writes them. It knows nothing of batteries; the machine around it
// reads the charge keys and keeps the sensor keys current.
namespace macsim {

using Bytes = std::vector<uint8_t>;

class Controller {
  public:
    explicit Controller(const std::vector<KeySpec>& keys);

    struct Write {
        std::string key;
        Bytes bytes;
        bool accepted = false;
    };
    struct Reply {
        platform::IOReturn status = platform::kIOReturnSuccess;
        record::Record output{};
        std::optional<Write> write; // set for every write command that named a key
    };
    // One call of the user client's struct method.
    Reply call(const record::Record& input);

    bool has(const std::string& key) const { return keys_.count(key) != 0; }
    // The stored value, whatever the key's access; nothing for a key it lacks.
    std::optional<Bytes> value(const std::string& key) const;
    // Sets a value from the hardware side (sensors, firmware); ignores the
    // access rules. False for a key it lacks or a size that does not fit.
    bool store(const std::string& key, Bytes bytes);
    std::vector<std::string> names() const;

    // Fault: writes to this key are refused with a result byte.
    void setRefusing(const std::string& key, bool on);

  private:
    struct Entry {
        KeySpec spec;
        Bytes bytes;
        bool refusing = false;
    };
    std::map<std::string, Entry> keys_; // sorted, so "key at index" is stable
};

} // namespace macsim
