/*
 * Talks to the controller through the driver's struct method. A read or write first asks for the
 * key's info, then reads or writes. After each call a file-wide flag records whether the
 * controller still answered; a successful open sets it again.
 */
#include "SMC.hpp"

#include <cstring>

namespace smc {

namespace {

using platform::smc::get32;
using platform::smc::put32;
using platform::smc::Record;

// Process-wide across connections; answering() reports whatever the latest struct call found.
bool answered = true;

IOReturn call(Connection conn, const Record& input, Record& output) {
    IOReturn status =
        platform::smc::callStructMethod(conn, platform::smc::structMethodSelector, input, output);
    // The only selector used is the right one, so a bad argument here is a connection that is not open.
    answered = status != platform::kIOReturnNotResponding && status != platform::kIOReturnBadArgument;
    return status;
}

Record request(uint32_t key, Command command) {
    Record input{};
    put32(input, field::key, key);
    input[field::command] = static_cast<uint8_t>(command);
    return input;
}

// Key information: the value's size and type. A key the controller lacks is
// reported as not found.
IOReturn keyInfo(Connection conn, uint32_t key, Record& input, Record& output) {
    input = request(key, Command::keyInfo);
    output = Record{};
    IOReturn status = call(conn, input, output);
    if (status != platform::kIOReturnSuccess) return status;
    // The call's status and the result byte are separate: the call can succeed while the result
    // says the key is absent.
    if (output[field::result] != 0) return platform::kIOReturnNotFound;
    return platform::kIOReturnSuccess;
}

} // namespace

uint32_t packKey(std::string_view name) {
    uint32_t key = 0;
    for (std::size_t i = 0; i < 4; ++i)
        key = (key << 8) | (i < name.size() ? static_cast<uint8_t>(name[i]) : 0u);
    return key;
}

IOReturn SMCOpen(Connection& conn) {
    IOReturn status = platform::smc::open(conn);
    // Only success resets the flag; a failed open leaves the earlier state.
    if (status == platform::kIOReturnSuccess) answered = true;
    return status;
}

bool answering() {
    return answered;
}

bool connectionCurrent(Connection conn) {
    return platform::smc::current(conn);
}

IOReturn SMCClose(Connection conn) {
    return platform::smc::close(conn);
}

IOReturn SMCReadKey(Connection conn, uint32_t key, Reading& reading) {
    // Cleared first, so a failure leaves only the key set.
    reading = Reading{};
    reading.key = key;
    Record input{}, output{};
    IOReturn status = keyInfo(conn, key, input, output);
    if (status != platform::kIOReturnSuccess) return status;
    reading.valueSize = get32(output, field::valueSize);
    reading.valueType = get32(output, field::valueType);

    // The driver builds the read request from the info request and its answer.
    input = platform::smc::readAfterKeyInfo(input, output);
    output = Record{};
    status = call(conn, input, output);
    if (status != platform::kIOReturnSuccess) return status;
    if (output[field::result] != 0) return platform::kIOReturnNotFound;
    // All maxValueSize bytes are copied; valueSize tells how many count.
    std::memcpy(reading.bytes.data(), &output[field::bytes], maxValueSize);
    return platform::kIOReturnSuccess;
}

IOReturn SMCWriteKey(Connection conn, uint32_t key, std::span<const uint8_t> bytes) {
    if (bytes.size() > maxValueSize) return platform::kIOReturnBadArgument;
    Record input{}, output{};
    IOReturn status = keyInfo(conn, key, input, output);
    if (status != platform::kIOReturnSuccess) return status;
    // A value of the wrong length would be taken as some other value.
    if (get32(output, field::valueSize) != bytes.size()) return platform::kIOReturnBadArgument;

    input = request(key, Command::writeValue);
    put32(input, field::valueSize, static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(&input[field::bytes], bytes.data(), bytes.size());
    output = Record{};
    status = call(conn, input, output);
    if (status != platform::kIOReturnSuccess) return status;
    // On a write a nonzero result byte is a generic error, unlike a read's not-found.
    if (output[field::result] != 0) return platform::kIOReturnError;
    return platform::kIOReturnSuccess;
}

IOReturn SMCKeyAtIndex(Connection conn, uint32_t index, std::array<char, 5>& name) {
    Record input = request(0, Command::keyAtIndex);
    put32(input, field::index, index);
    Record output{};
    IOReturn status = call(conn, input, output);
    // The name is written whatever the status, so it means something only on success.
    uint32_t key = get32(output, field::key);
    // The reverse of packKey: 0x61620000 gives "ab" followed by two zero bytes.
    for (std::size_t i = 0; i < 4; ++i)
        name[i] = static_cast<char>((key >> (8 * (3 - i))) & 0xFF);
    name[4] = '\0';
    return status;
}

} // namespace smc
