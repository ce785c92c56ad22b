#include "Record.hpp"

namespace macsim::record {

uint32_t u32(const Record& r, std::size_t offset) {
    return uint32_t(r[offset]) | uint32_t(r[offset + 1]) << 8 | uint32_t(r[offset + 2]) << 16 |
           uint32_t(r[offset + 3]) << 24;
}

void putU32(Record& r, std::size_t offset, uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        r[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t fourCC(std::string_view name) {
    uint32_t code = 0;
    for (std::size_t i = 0; i < 4; ++i)
        code = code << 8 | (i < name.size() ? static_cast<uint8_t>(name[i]) : uint8_t(' '));
    return code;
}

std::string fourCCName(uint32_t code) {
    std::string name(4, ' ');
    for (std::size_t i = 0; i < 4; ++i)
        name[i] = static_cast<char>(code >> (8 * (3 - i)));
    return name;
}

} // namespace macsim::record
