/*
 * Simulates the Mac's power side. The constructor builds the battery from the profile and seeds
 * the sensor keys. Every entry point that changes state (a controller call, plugging, sleeping)
 * first calls advance(), so the battery, pending drifts and the adapter flap catch up to the
 * clock's wall time under the old state. drive() turns controller keys and faults into what the
 * battery model obeys, and syncSensors() writes the result back into sensor keys so later reads
 * agree. reported_ holds the last power snapshot handed out, so takePowerChanged reports each
 * visible change once.
 */
#include "Machine.hpp"

#include "Constants.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace macsim {

namespace {

// Little-endian over the first four bytes; a missing or shorter value gives 0. For example, bytes
// 50 00 00 00 give 80.
uint32_t le32(const std::optional<Bytes>& b) {
    if (!b || b->size() < 4) return 0;
    return uint32_t((*b)[0]) | uint32_t((*b)[1]) << 8 | uint32_t((*b)[2]) << 16 | uint32_t((*b)[3]) << 24;
}

// Gives -1 for an absent or empty key, so comparing it with any byte value fails.
int firstByte(const std::optional<Bytes>& b) {
    return b && !b->empty() ? (*b)[0] : -1;
}

// An absent or empty key counts as all zero.
bool anyNonZero(const std::optional<Bytes>& b) {
    return b && std::any_of(b->begin(), b->end(), [](uint8_t v) { return v != 0; });
}

} // namespace

Machine::Machine(const Profile& profile, const MachineOptions& options, SimClock& clock)
    : profile_(profile), clock_(clock), controller_(profile.keys), native_(profile.nativeLimit),
      plugged_(options.plugged), tempC_(options.tempC), loadMA_(limits::defaultLoadMA),
      lastAdvance_(clock.wallSeconds()) {
    if (profile.battery) {
        // Full capacity is the design capacity scaled by limits::healthPercent; cycles come from
        // the profile.
        Battery::Spec spec{profile.designCapacityMAh, profile.designCapacityMAh * limits::healthPercent / 100,
                           profile.cycleCount};
        battery_.emplace(spec, options.percent);
    }
    syncSensors();
    // Taken after the sensors are seeded, so the first takePowerChanged reports only changes made
    // after construction.
    reported_ = snapshot();
}

// Empty for AdapterCut::none, so in smcCall no written key matches it and "cut-springs-back" never
// applies.
std::string Machine::cutKey() const {
    switch (profile_.adapterCut) {
    case AdapterCut::chie:
        return "CHIE";
    case AdapterCut::ch0i:
        return "CH0I";
    case AdapterCut::ch0j:
        return "CH0J";
    case AdapterCut::none:
        break;
    }
    return {};
}

// Each cut style has its own "on" byte: 8 for CHIE, 1 for CH0I and CH0J. Any other first byte, or
// an absent key, means no cut.
bool Machine::cutWritten() const {
    switch (profile_.adapterCut) {
    case AdapterCut::chie:
        return firstByte(controller_.value("CHIE")) == 8;
    case AdapterCut::ch0i:
        return firstByte(controller_.value("CH0I")) == 1;
    case AdapterCut::ch0j:
        return firstByte(controller_.value("CH0J")) == 1;
    case AdapterCut::none:
        break;
    }
    return false;
}

bool Machine::cutInForce() const {
    // A written cut counts only while an adapter is present, and the "cut-no-discharge" fault
    // voids it.
    return adapterPresent() && cutWritten() && !fault("cut-no-discharge");
}

std::string Machine::sourceState() const {
    // A cut adapter reports "Battery Power", like an unplugged one.
    return adapterPresent() && !cutInForce() ? "AC Power" : "Battery Power";
}

Drive Machine::drive() const {
    Drive d;
    d.adapter = adapterPresent();
    d.cut = cutInForce();
    // Inhibit comes from any non-zero byte of CHTE, or from CH0B and CH0C both starting with 2;
    // the "inhibit-ignored" fault drops it.
    bool inhibit = anyNonZero(controller_.value("CHTE")) ||
                   (firstByte(controller_.value("CH0B")) == 2 && firstByte(controller_.value("CH0C")) == 2);
    d.inhibit = inhibit && !fault("inhibit-ignored");
    // A band applies only while bfF0 starts with 2. Each bound is clamped to 100, so bfD0 = 50 00
    // 00 00 gives an upper bound of 50, and FF FF FF FF gives 100.
    if (firstByte(controller_.value("bfF0")) == 2) {
        int upper = static_cast<int>(std::min<uint32_t>(le32(controller_.value("bfD0")), 100));
        int lower = static_cast<int>(std::min<uint32_t>(le32(controller_.value("bfE0")), 100));
        d.band = Band{upper, lower};
    }
    d.nativeLimit = native_.held(clock_.wallSeconds());
    d.loadMA = loadMA_;
    return d;
}

void Machine::syncSensors() {
    controller_.store("AC-W", {adapterPresent() ? uint8_t(1) : limits::noAdapter});
    float t = static_cast<float>(tempC_);
    Bytes temp(4);
    std::memcpy(temp.data(), &t, 4); // the host is little-endian like the Mac
    controller_.store("TB0T", temp);
    // CHSC reads 1 only when the battery both reports charging and has a positive current.
    bool charging = battery_ && battery_->charging() && battery_->currentMA() > 0;
    controller_.store("CHSC", {charging ? uint8_t(1) : uint8_t(0)});
    // The held native limit, cast to one byte.
    controller_.store("bfG0", {static_cast<uint8_t>(native_.held(clock_.wallSeconds()))});
}

void Machine::advance() {
    double now = clock_.wallSeconds();
    double dt = now - lastAdvance_;
    // If the clock reads earlier than the last advance, this treats it as no time passing rather
    // than running the battery backwards.
    if (dt < 0) dt = 0;
    // The firmware puts drifting keys back, and a flapping adapter comes and goes.
    for (auto it = drifts_.begin(); it != drifts_.end();) {
        // Drifts are due by wall time; erase returns the next element, so the loop neither skips
        // nor revisits entries.
        if (it->due <= now) {
            controller_.store(it->key, it->bytes);
            it = drifts_.erase(it);
        } else {
            ++it;
        }
    }
    // While the fault is on, the adapter toggles every limits::adapterFlapPeriod; setFault sets
    // the first due time.
    if (fault("adapter-flap") && now >= flapDue_) {
        flapOff_ = !flapOff_;
        flapDue_ = now + limits::adapterFlapPeriod.count();
    }
    // The drive is computed before the battery moves, so the whole interval runs under the keys as
    // they stood.
    if (battery_ && dt > 0) battery_->advance(Seconds(dt), drive());
    lastAdvance_ = now;
    syncSensors();
}

Machine::PowerSnapshot Machine::snapshot() const {
    PowerSnapshot s;
    if (battery_) {
        s.percent = battery_->percent();
        s.charging = battery_->charging();
    }
    s.adapter = adapterPresent();
    s.state = sourceState();
    return s;
}

bool Machine::takePowerChanged() {
    // Compares percent, charging, adapter presence and source state with the last reported
    // snapshot.
    auto now = snapshot();
    if (now == reported_) return false;
    reported_ = now;
    return true;
}

Json Machine::systemInfo() const {
    return {{"macOSMajor", profile_.macOSMajor},
            {"model", profile_.model},
            {"productName", profile_.productName}};
}

Json Machine::batteryProperties() const {
    if (!battery_) return nullptr;
    const Battery& b = *battery_;
    const auto& spec = b.spec();
    auto current = static_cast<long long>(std::lround(b.currentMA()));
    // Temperature is in tenths of a kelvin: 30 °C gives lround(303.15 × 10) = 3032.
    int tenthsKelvin = static_cast<int>(std::lround((tempC_ + 273.15) * 10));
    int watts = adapterPresent() ? profile_.adapterWatts : 0;
    return {{"Amperage", current},
            {"InstantAmperage", current},
            {"Voltage", b.voltageMV()},
            {"AppleRawMaxCapacity", spec.fullMAh},
            {"AppleRawCurrentCapacity", static_cast<int>(std::lround(b.soc() * spec.fullMAh))},
            {"NominalChargeCapacity", spec.fullMAh},
            {"DesignCapacity", spec.designMAh},
            {"CycleCount", b.cycles()},
            {"Temperature", tenthsKelvin},
            {"CurrentCapacity", b.percent()},
            {"MaxCapacity", 100},
            {"IsCharging", b.charging()},
            {"ExternalConnected", adapterPresent()},
            {"FullyCharged", b.percent() >= 100},
            {"AdapterDetails", {{"Watts", watts}}},
            {"BatteryData", {{"DesignCapacity", spec.designMAh}, {"CycleCount", b.cycles()}}}};
}

Json Machine::powerSources() const {
    Json list = Json::array();
    // A Mac without a battery lists no power sources at all.
    if (!battery_) return list;
    list.push_back({{"Type", "InternalBattery"},
                    {"Name", "InternalBattery-0"},
                    {"Current Capacity", battery_->percent()},
                    {"Max Capacity", 100},
                    {"Is Charging", battery_->charging()},
                    {"Is Charged", battery_->percent() >= 100},
                    {"Power Source State", sourceState()}});
    return list;
}

platform::IOReturn Machine::smcOpen(const Peer& peer, uint32_t& connection) {
    // The "no-controller" fault makes the service absent. At limits::maxUserClients open clients,
    // a new open fails. Ids come from an increasing counter that starts at 1.
    if (fault("no-controller")) return platform::kIOReturnNotFound;
    if (smcConnections_.size() >= limits::maxUserClients) return platform::kIOReturnError;
    connection = nextConnection_++;
    // Remembers the socket connection so dropPeer can close every client that connection opened.
    smcConnections_[connection] = peer.connection;
    return platform::kIOReturnSuccess;
}

platform::IOReturn Machine::smcClose(uint32_t connection) {
    // An unknown or already-closed id gives kIOReturnBadArgument.
    return smcConnections_.erase(connection) ? platform::kIOReturnSuccess : platform::kIOReturnBadArgument;
}

void Machine::dropPeer(int connection) {
    std::erase_if(smcConnections_, [&](const auto& entry) { return entry.second == connection; });
}

platform::IOReturn Machine::smcCall(uint32_t connection, uint32_t selector, const record::Record& input,
                                    record::Record& output, const Peer& peer) {
    // The order of checks matters: a missing controller answers NotResponding even for an unknown
    // connection.
    if (fault("no-controller")) return platform::kIOReturnNotResponding;
    if (!smcConnections_.count(connection) || selector != platform::smc::structMethodSelector)
        return platform::kIOReturnBadArgument;
    // Advancing first means a write lands at the current simulated state, and the logged times
    // match it.
    advance();
    auto reply = controller_.call(input);
    output = reply.output;
    if (reply.write) {
        const auto& w = *reply.write;
        // Every write is logged, whether accepted or refused. Past limits::writeLogLimit the
        // oldest entry goes, and writesDropped_ counts it so log indexes stay stable.
        writes_.push_back(
            {clock_.wallSeconds(), clock_.uptime().count(), w.key, w.bytes, w.accepted, peer.pid});
        if (writes_.size() > limits::writeLogLimit) {
            writes_.pop_front();
            ++writesDropped_;
        }
        // A write springs back when its key has a "drift:" fault, when it is the cut key under
        // "cut-springs-back", or when it is ACLC under "light-takeback".
        bool drifts = fault("drift:" + w.key) || (w.key == cutKey() && fault("cut-springs-back")) ||
                      (w.key == "ACLC" && fault("light-takeback"));
        // Only one drift per key is pending at a time. A second write before the first is due adds
        // none, so the zero arrives at the first write's due time.
        bool pending =
            std::any_of(drifts_.begin(), drifts_.end(), [&](const Drift& d) { return d.key == w.key; });
        if (w.accepted && drifts && !pending) {
            // The firmware (or macOS, for the light) puts its own value, zero, back.
            drifts_.push_back(
                {w.key, Bytes(w.bytes.size(), 0), clock_.wallSeconds() + limits::driftDelay.count()});
        }
        syncSensors();
    }
    return reply.status;
}

void Machine::setPlugged(bool plugged) {
    advance();
    plugged_ = plugged;
    // A new plug or unplug ends any flap half-cycle, so the adapter shows the new state at once.
    flapOff_ = false;
    syncSensors();
}

void Machine::setSleeping(bool asleep, int capabilities) {
    advance();
    sleeping_ = asleep;
    // The adapter state at sleep is what adapterWakes compares against. Capabilities change only
    // on waking.
    if (asleep) adapterAtSleep_ = adapterPresent();
    if (!asleep) capabilities_ = capabilities;
}

platform::IOReturn Machine::schedule(const ScheduledWake& wake) {
    // Rejects a non-finite date or an empty id. Duplicate wakes are accepted and kept separately.
    if (!std::isfinite(wake.date) || wake.id.empty()) return platform::kIOReturnBadArgument;
    if (wakes_.size() >= limits::maxScheduledWakes) return platform::kIOReturnNoResources;
    wakes_.push_back(wake);
    return platform::kIOReturnSuccess;
}

platform::IOReturn Machine::cancel(const ScheduledWake& wake) {
    // The id and type must match exactly; the date only within half a second. A wake at 1000.2 is
    // cancelled by 1000.6. Every matching entry is removed.
    auto n = std::erase_if(wakes_, [&](const ScheduledWake& w) {
        return std::fabs(w.date - wake.date) < 0.5 && w.id == wake.id && w.type == wake.type;
    });
    return n ? platform::kIOReturnSuccess : platform::kIOReturnNotFound;
}

std::optional<ScheduledWake> Machine::dueWake() {
    double now = clock_.wallSeconds();
    std::optional<ScheduledWake> due;
    for (auto it = wakes_.begin(); it != wakes_.end();) {
        // Every past wake is removed. Only the first in list order is returned, and only while
        // asleep, so a second wake due in the same check is dropped.
        if (it->date <= now) {
            if (sleeping_ && !due) due = *it;
            it = wakes_.erase(it);
        } else {
            ++it;
        }
    }
    return due;
}

std::size_t Machine::writesBy(int pid) const {
    // Counts only the writes still in the bounded log, not the dropped ones.
    return static_cast<std::size_t>(
        std::count_if(writes_.begin(), writes_.end(), [&](const WriteRecord& w) { return w.pid == pid; }));
}

} // namespace macsim
