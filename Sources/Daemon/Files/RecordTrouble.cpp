/*
 * One flag, set by the first failed write and cleared by any success, makes a run of failures log
 * a single warning carrying the first errno.
 */
#include "RecordTrouble.hpp"

#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Tick/Constants.hpp"

#include <cstring>
#include <string>

namespace record {

namespace {
bool gTroubleSaid = false;
} // namespace

void attempted(bool written, int error) {
    if (written) {
        gTroubleSaid = false;
        return;
    }
    if (gTroubleSaid) return;
    gTroubleSaid = true;
    log("\u26A0\uFE0F cannot record in " + std::string(constants::dataDir) + ": " + std::strerror(error) +
        " \u2014 the limit is still enforced");
}

} // namespace record
