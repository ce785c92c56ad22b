#include "Controller.hpp"

#include <algorithm>

namespace macsim {

using namespace record;

Controller::Controller(const std::vector<KeySpec>& keys) {
    for (const auto& spec : keys)
        keys_[spec.name] = Entry{spec, Bytes(spec.size, 0), false};
}

std::optional<Bytes> Controller::value(const std::string& key) const {
    auto it = keys_.find(key);
    if (it == keys_.end()) return std::nullopt;
    return it->second.bytes;
}

bool Controller::store(const std::string& key, Bytes bytes) {
    auto it = keys_.find(key);
    if (it == keys_.end() || bytes.size() != it->second.spec.size) return false;
    it->second.bytes = std::move(bytes);
    return true;
}

std::vector<std::string> Controller::names() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : keys_)
        out.push_back(name);
    return out;
}

void Controller::setRefusing(const std::string& key, bool on) {
    auto it = keys_.find(key);
    if (it != keys_.end()) it->second.refusing = on;
}

Controller::Reply Controller::call(const Record& in) {
    Reply reply;
    Record& out = reply.output;
    uint8_t command = in[commandOffset];
    std::string name = fourCCName(u32(in, keyOffset));

    if (command == keyAtIndex) {
        uint32_t index = u32(in, indexOffset);
        if (index >= keys_.size()) {
            out[resultOffset] = resultBadIndex;
            return reply;
        }
        auto it = std::next(keys_.begin(), static_cast<std::ptrdiff_t>(index));
        putU32(out, keyOffset, fourCC(it->first));
        return reply;
    }
    if (command != keyInfo && command != readValue && command != writeValue) {
        reply.status = platform::kIOReturnBadArgument;
        return reply;
    }

    auto it = keys_.find(name);
    if (command == writeValue) reply.write = Write{name, {}, false};
    if (it == keys_.end()) {
        out[resultOffset] = resultNoKey;
        return reply;
    }
    Entry& entry = it->second;
    if (entry.spec.access == Access::closed) {
        reply.status = platform::kIOReturnNotPrivileged;
        return reply;
    }
    putU32(out, keyOffset, fourCC(name));
    switch (command) {
    case keyInfo:
        putU32(out, sizeOffset, entry.spec.size);
        putU32(out, typeOffset, fourCC(entry.spec.type));
        break;
    case readValue:
        putU32(out, sizeOffset, entry.spec.size);
        std::copy(entry.bytes.begin(), entry.bytes.end(), out.begin() + bytesOffset);
        break;
    case writeValue: {
        uint32_t size = u32(in, sizeOffset);
        auto first = in.begin() + bytesOffset;
        reply.write->bytes.assign(first, first + std::min<uint32_t>(size, maxValue));
        if (size != entry.spec.size) {
            out[resultOffset] = resultBadSize;
        } else if (entry.spec.access != Access::readWrite || entry.refusing) {
            out[resultOffset] = resultNotWritable;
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
