/*
 * Stands in for the platform's controller calls in tests. open hands out a fixed connection, and
 * close and current always succeed. callStructMethod answers each record from the process-wide
 * fake::controller(): the four-byte key code at offset 0 becomes a name to look up in keys, and
 * the byte at 42 picks the operation. Writes replace the key's value and are appended to writes.
 * reset swaps in a fresh Controller, which clears keys, writes and the call count together.
 */
#include "FakeController.hpp"

#include "Platform/SMCDriver.hpp"

#include <algorithm>

namespace fake {

Controller& controller() {
    static Controller instance;
    return instance;
}

void reset() {
    // Assigning a new Controller empties keys, the write log and calls at once, so a test sets its
    // keys only after calling this.
    controller() = Controller{};
}

std::vector<std::string> Controller::writtenNames() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : writes)
        names.push_back(name);
    return names;
}

} // namespace fake

namespace platform::smc {

namespace {

// Unpacks the key code high byte first, so 0x41424344 becomes "ABCD".
std::string nameOf(uint32_t key) {
    std::string name(4, ' ');
    for (int i = 0; i < 4; ++i)
        name[i] = static_cast<char>((key >> (8 * (3 - i))) & 0xFF);
    return name;
}

constexpr uint8_t keyNotFound = 0x84;
constexpr uint8_t refused = 0x85;

} // namespace

IOReturn open(Connection& connection) {
    connection = 7;
    return kIOReturnSuccess;
}

IOReturn close(Connection) {
    return kIOReturnSuccess;
}

bool current(Connection) {
    return true;
}

IOReturn callStructMethod(Connection, uint32_t selector, const Record& in, Record& out) {
    auto& c = fake::controller();
    // Counts every call, including those rejected for a wrong selector.
    ++c.calls;
    if (selector != structMethodSelector) return kIOReturnBadArgument;
    out = Record{};
    std::string name = nameOf(get32(in, 0));
    auto it = c.keys.find(name);
    // The byte at offset 42 selects the operation. An unknown one gets the refused code in byte
    // 40, yet the call itself still returns success.
    switch (in[42]) {
    case 9:
        if (it == c.keys.end()) {
            out[40] = keyNotFound;
            break;
        }
        put32(out, 28, static_cast<uint32_t>(it->second.value.size()));
        put32(out, 32, 0x75693820); // "ui8 "
        break;
    case 5:
        // A read succeeds only when the size asked for at offset 28 equals the stored value's
        // length. At most 32 bytes are copied, starting at offset 48.
        if (it == c.keys.end() || get32(in, 28) != it->second.value.size()) {
            out[40] = keyNotFound;
            break;
        }
        std::copy_n(it->second.value.begin(), std::min<std::size_t>(it->second.value.size(), 32),
                    out.begin() + 48);
        break;
    case 6: {
        if (it == c.keys.end() || it->second.refusesWrites) {
            out[40] = refused;
            break;
        }
        uint32_t size = get32(in, 28);
        std::vector<uint8_t> bytes(in.begin() + 48, in.begin() + 48 + size);
        // The stored value takes the written length, whatever the key held before.
        it->second.value = bytes;
        c.writes.emplace_back(name, bytes);
        break;
    }
    case 8: {
        uint32_t index = get32(in, 44);
        // The index counts keys in the map's sorted name order. The name's four characters are
        // packed back into a high-byte-first code at offset 0.
        if (index >= c.keys.size()) {
            out[40] = keyNotFound;
            break;
        }
        auto at = std::next(c.keys.begin(), index);
        uint32_t key = 0;
        for (char ch : at->first)
            key = (key << 8) | static_cast<uint8_t>(ch);
        put32(out, 0, key);
        break;
    }
    default:
        out[40] = refused;
    }
    return kIOReturnSuccess;
}

} // namespace platform::smc
