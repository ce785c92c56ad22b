/*
 * Converts between four-character key names and 32-bit codes, with the first character in the high
 * byte. Shorter names are padded with spaces and longer ones cut, so "AB" becomes 'A','B',' ',' '.
 */
#include "Record.hpp"

namespace macsim::record {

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
