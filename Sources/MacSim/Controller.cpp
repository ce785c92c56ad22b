/*
 * Simulates a system management controller's key table and the struct call that reaches it. The
 * constructor builds a map of entries from key specs, each value zero-filled to its spec's size.
 * call reads the command byte of one record and answers an index lookup, key info, a read or a
 * write, reporting a failure either as an IOReturn status or as a result byte in the output
 * record. value and store read and set values without the access checks that call applies, and
 * setRefusing sets a per-key flag that call consults on writes.
 */
#include "Controller.hpp"

#include <algorithm>

namespace macsim {

using namespace record;

// Every value starts as spec.size zero bytes with refusing off; a spec repeating an earlier name
// replaces that entry.
Controller::Controller(const std::vector<KeySpec>& keys) {
    for (const auto& spec : keys)
        keys_[spec.name] = Entry{spec, Bytes(spec.size, 0), false};
}

std::optional<Bytes> Controller::value(const std::string& key) const {
    auto it = keys_.find(key);
    if (it == keys_.end()) return std::nullopt;
    return it->second.bytes;
}

// The size must match exactly, with no padding or truncation: a two-byte key refuses a one- or
// three-byte value.
bool Controller::store(const std::string& key, Bytes bytes) {
    auto it = keys_.find(key);
    if (it == keys_.end() || bytes.size() != it->second.spec.size) return false;
    it->second.bytes = std::move(bytes);
    return true;
}

// In the map's sorted order, the same order the key-at-index command counts in.
std::vector<std::string> Controller::names() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : keys_)
        out.push_back(name);
    return out;
}

// A key the table lacks is ignored without any report.
void Controller::setRefusing(const std::string& key, bool on) {
    auto it = keys_.find(key);
    if (it != keys_.end()) it->second.refusing = on;
}

Controller::Reply Controller::call(const Record& in) {
    Reply reply;
    Record& out = reply.output;
    uint8_t command = in[field::command];
    std::string name = fourCCName(get32(in, field::key));

    // Walks the map to the index-th entry; an index at or past the size, e.g. 3 with three keys,
    // gives resultBadIndex while the status stays success.
    if (command == Command::keyAtIndex) {
        uint32_t index = get32(in, field::index);
        if (index >= keys_.size()) {
            out[field::result] = resultBadIndex;
            return reply;
        }
        auto it = std::next(keys_.begin(), static_cast<std::ptrdiff_t>(index));
        put32(out, field::key, fourCC(it->first));
        return reply;
    }
    // Any other command fails at the status level and sets no result byte.
    if (command != Command::keyInfo && command != Command::readValue && command != Command::writeValue) {
        reply.status = platform::kIOReturnBadArgument;
        return reply;
    }

    auto it = keys_.find(name);
    // The write record exists before the lookup, so a write to a missing or closed key is still
    // reported, with empty bytes and not accepted.
    if (command == Command::writeValue) reply.write = Write{name, {}, false};
    if (it == keys_.end()) {
        out[field::result] = resultNoKey;
        return reply;
    }
    Entry& entry = it->second;
    // A closed key fails info, read and write alike with NotPrivileged, before anything is put in
    // the output.
    if (entry.spec.access == Access::closed) {
        reply.status = platform::kIOReturnNotPrivileged;
        return reply;
    }
    put32(out, field::key, fourCC(name));
    switch (command) {
    case Command::keyInfo:
        put32(out, field::valueSize, entry.spec.size);
        put32(out, field::valueType, fourCC(entry.spec.type));
        break;
    case Command::readValue:
        put32(out, field::valueSize, entry.spec.size);
        std::copy(entry.bytes.begin(), entry.bytes.end(), out.begin() + field::bytes);
        break;
    case Command::writeValue: {
        uint32_t size = get32(in, field::valueSize);
        auto first = in.begin() + field::bytes;
        // The attempted bytes are recorded, capped at maxValueSize, even when refused. The size
        // test comes first, so a four-byte write to a two-byte read-only key reports
        // resultBadSize, not resultNotWritable.
        reply.write->bytes.assign(first, first + std::min<uint32_t>(size, maxValueSize));
        if (size != entry.spec.size) {
            out[field::result] = resultBadSize;
        } else if (entry.spec.access != Access::readWrite || entry.refusing) {
            out[field::result] = resultNotWritable;
        } else {
            entry.bytes = reply.write->bytes;
            reply.write->accepted = true;
        }
        break;
    }
    }
    return reply;
}

} // namespace macsim
