#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A controller behind the user client's struct call, linked in place of the
// platform's: keys with their values, writes it refused, and a log of what
// was written.
namespace fake {

struct Key {
    std::vector<uint8_t> value; // its length is the key's size
    bool refusesWrites = false;
};

struct Controller {
    std::map<std::string, Key> keys;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> writes;
    int calls = 0;

    void set(const std::string& name, std::vector<uint8_t> value) { keys[name] = Key{std::move(value)}; }
    std::vector<std::string> writtenNames() const;
};

// The one the struct call talks to; tests reset it.
Controller& controller();
void reset();

} // namespace fake
