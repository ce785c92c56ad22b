/*
 * Turns one parsed request into a JSON reply. machineRequest dispatches by op: system, battery and
 * power queries are answered inline, and "smc." ops go to smcRequest. The macOS-limit and
 * preferences ops go through nativeRequest, which logs every call; everything else falls to
 * controlRequest, which gives nothing for an unknown op. Replies carry "ok": true, or a failure
 * with an error text. The field readers reject wrong types and out-of-range values without
 * throwing.
 */
#include "Requests.hpp"

#include "Constants.hpp"
#include "Platform/Hex.hpp"

#include <cmath>

namespace macsim {

Json failure(const std::string& error) {
    return {{"ok", false}, {"error", error}};
}

std::string notRoot(const std::string& op) {
    return "only root may act on the simulated Mac (\"" + op + "\"); as on a Mac, others may only read it";
}

namespace {

// Adds "ok": true to the given fields; a caller field named ok would be overwritten.
Json done(Json fields = Json::object()) {
    fields["ok"] = true;
    return fields;
}

Json missing(const char* field) {
    return failure(std::string("missing or invalid \"") + field + "\"");
}

// open needs no fields, close needs only a connection, and call needs connection, selector and the
// input record as hex. Output is added only on success.
std::optional<Json> smcRequest(Machine& m, const std::string& op, const Json& r, const Peer& peer) {
    if (op == "smc.open") {
        uint32_t connection = 0;
        auto status = m.smcOpen(peer, connection);
        Json reply = done({{"status", status}});
        if (status == platform::kIOReturnSuccess) reply["connection"] = connection;
        return reply;
    }
    auto connection = unsignedField(r, "connection", UINT32_MAX);
    if (!connection) return missing("connection");
    if (op == "smc.close") return done({{"status", m.smcClose(static_cast<uint32_t>(*connection))}});
    auto selector = unsignedField(r, "selector", UINT32_MAX);
    if (!selector) return missing("selector");
    // Hex takes two characters per byte, so text longer than twice the record size is rejected
    // before decoding.
    auto input = textField(r, "input", 2 * platform::smc::recordSize);
    auto bytes = input ? platform::hex::decode(*input) : std::nullopt;
    // Undecodable hex and a wrong byte count are both reported as missing input.
    if (!bytes || bytes->size() != platform::smc::recordSize) return missing("input");
    record::Record in{}, out{};
    std::copy(bytes->begin(), bytes->end(), in.begin());
    // Goes through controllerCall, so a write from a non-root peer is refused.
    auto status = controllerCall(m, static_cast<uint32_t>(*connection), static_cast<uint32_t>(*selector), in,
                                 out, peer);
    Json reply = done({{"status", status}});
    if (status == platform::kIOReturnSuccess) reply["output"] = platform::hex::encode(out);
    return reply;
}

// Ops that need no domain are answered first. The rest need a domain, and all but prefs.sync also
// need a key. What reaches the end is prefs.set, since machineRequest passes only known ops.
std::optional<Json> nativeAnswer(Machine& m, const std::string& op, const Json& r) {
    auto& native = m.native();
    double now = m.clock().wallSeconds();
    if (op == "powerui.available") return done({{"available", native.available()}});
    if (op == "powerui.supported") return done({{"value", native.supported(m.clock().uptime().count())}});
    if (op == "powerui.enabled") return done({{"value", native.enabled()}});
    if (op == "powerui.limit") return done({{"value", native.limit()}});
    if (op == "powerui.setLimit") {
        auto limit = numberField(r, "limit");
        // The bounds keep the int cast defined; fractions are truncated, so 85.7 becomes 85.
        if (!limit || *limit < -1e6 || *limit > 1e6) return missing("limit");
        return done({{"value", native.setLimit(static_cast<int>(*limit), now)}});
    }
    if (op == "notify.post") {
        auto name = textField(r, "name");
        if (!name) return missing("name");
        native.notify(*name, now);
        return done();
    }
    auto domain = textField(r, "domain");
    if (!domain) return missing("domain");
    if (op == "prefs.sync") return done({{"value", native.synchronize(*domain)}});
    auto key = textField(r, "key");
    if (!key) return missing("key");
    if (op == "prefs.get") return done({{"value", native.get(*domain, *key)}});
    if (op == "prefs.remove") {
        native.remove(*domain, *key);
        return done();
    }
    // The serialised value is capped at 4096 characters; a JSON null value is present and so
    // accepted.
    if (!r.contains("value") || r.at("value").dump().size() > 4096) return missing("value");
    if (!native.set(*domain, *key, r.at("value"))) return failure("too many preferences");
    return done();
}

// Every call is kept in the call log, so that a test sees what a client asked of macOS.
std::optional<Json> nativeRequest(Machine& m, const std::string& op, const Json& r, const Peer& peer) {
    // Failures are logged too. The logged answer is the reply's "value" or "available" field, or
    // null when it has neither.
    auto reply = nativeAnswer(m, op, r);
    Json request = r;
    // The op is recorded on its own, so it is dropped from the logged request.
    request.erase("op");
    Json answer = nullptr;
    for (const char* field : {"value", "available"})
        if (reply && reply->contains(field)) answer = reply->at(field);
    m.recordNativeCall({m.clock().wallSeconds(), op, std::move(request), std::move(answer), peer.pid});
    return reply;
}

std::optional<Json> controlRequest(Machine& m, const std::string& op, const Json& r, const Peer& peer) {
    // Only these ops change the machine and need root; status, key, writes, calls and profiles are
    // open to any peer.
    bool acts =
        op == "plug" || op == "unplug" || op == "set" || op == "fault" || op == "pause" || op == "resume";
    if (acts && !peer.root) return failure(notRoot(op));
    if (op == "status") {
        // advance brings the simulation up to the current clock before it is read.
        m.advance();
        return done({{"status", m.status()}});
    }
    if (op == "plug" || op == "unplug") {
        m.setPlugged(op == "plug");
        return done();
    }
    if (op == "pause" || op == "resume") {
        const auto span = numberField(r, "for");
        // A "for" is refused outright on pause. On resume it must be a number above zero and at
        // most longestResume; a non-numeric "for" leaves span empty and fails here.
        if (r.contains("for") &&
            (op == "pause" || !span || *span <= 0 || *span > limits::longestResume.count()))
            return failure("\"for\" is how many simulated seconds the clock goes on, at most " +
                           std::to_string(static_cast<long long>(limits::longestResume.count())));
        // The battery is brought up to the instant the clock stops or goes on from.
        m.advance();
        // With a span the clock runs that long and then stands; without one it is simply paused or
        // resumed.
        if (span)
            m.clock().resumeFor(limits::Seconds(*span));
        else
            m.clock().setPaused(op == "pause");
        return done();
    }
    if (op == "set") {
        auto what = textField(r, "what");
        // Reports whichever field is found missing first: "what" before "value".
        if (!what || !r.contains("value")) return missing(what ? "value" : "what");
        if (auto error = m.set(*what, r.at("value"))) return failure(*error);
        return done();
    }
    if (op == "key") {
        // textField caps the name at 4 characters, and this check demands exactly 4.
        auto name = textField(r, "name", 4);
        if (!name || name->size() != 4) return missing("name");
        m.advance();
        auto value = m.key(*name);
        if (!value) return failure("this Mac has no key \"" + *name + "\"");
        return done({{"name", *name}, {"hex", platform::hex::encode(*value)}, {"size", value->size()}});
    }
    if (op == "writes") {
        // The INT32_MAX bound keeps the int cast in range; an absent or invalid since passes no
        // starting point.
        auto since = unsignedField(r, "since", INT32_MAX);
        return done({{"writes", m.writeLog(since ? std::optional(static_cast<int>(*since)) : std::nullopt)}});
    }
    if (op == "calls") {
        auto since = unsignedField(r, "since", INT32_MAX);
        return done(
            {{"calls", m.nativeCallLog(since ? std::optional(static_cast<int>(*since)) : std::nullopt)}});
    }
    if (op == "fault") {
        auto name = textField(r, "name", 64);
        if (!name) return missing("name");
        bool on = true;
        // "on" defaults to true; present but not a boolean, it is refused.
        if (r.contains("on")) {
            if (!r.at("on").is_boolean()) return missing("on");
            on = r.at("on").get<bool>();
        }
        if (auto error = m.setFault(*name, on)) return failure(*error);
        return done();
    }
    if (op == "profiles") return done({{"profiles", profilesList()}});
    // An unknown op yields nothing, so the caller decides how to answer it.
    return std::nullopt;
}

} // namespace

// Only the command byte is checked; reads and other commands reach the machine whatever the peer.
platform::IOReturn controllerCall(Machine& m, uint32_t connection, uint32_t selector,
                                  const record::Record& input, record::Record& output, const Peer& peer) {
    if (input[platform::smc::field::command] == platform::smc::writeValue && !peer.root)
        return platform::kIOReturnNotPrivileged;
    return m.smcCall(connection, selector, input, output, peer);
}

// An empty string is rejected like a missing one.
std::optional<std::string> textField(const Json& r, const char* name, std::size_t maxLength) {
    auto it = r.find(name);
    if (it == r.end() || !it->is_string()) return std::nullopt;
    const auto& s = it->get_ref<const std::string&>();
    if (s.empty() || s.size() > maxLength) return std::nullopt;
    return s;
}

std::optional<uint64_t> unsignedField(const Json& r, const char* name, uint64_t max) {
    auto it = r.find(name);
    // Only unsigned JSON integers pass, so negative numbers and floats such as 3.0 are rejected.
    if (it == r.end() || !it->is_number_unsigned()) return std::nullopt;
    auto v = it->get<uint64_t>();
    if (v > max) return std::nullopt;
    return v;
}

std::optional<double> numberField(const Json& r, const char* name) {
    auto it = r.find(name);
    if (it == r.end() || !it->is_number()) return std::nullopt;
    double v = it->get<double>();
    // NaN and infinities are rejected; integers pass, converted to double.
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

Json profilesList() {
    Json list = Json::array();
    for (const auto& p : profiles())
        list.push_back({{"name", p.name},
                        {"summary", p.summary},
                        {"model", p.model},
                        {"productName", p.productName},
                        {"macOSMajor", p.macOSMajor}});
    return list;
}

std::optional<Json> machineRequest(Machine& m, const std::string& op, const Json& r, const Peer& peer) {
    if (op == "system.info") return done(m.systemInfo());
    if (op == "registry.battery") {
        m.advance();
        return done({{"properties", m.batteryProperties()}});
    }
    if (op == "power.info") {
        m.advance();
        return done({{"sources", m.powerSources()}});
    }
    if (op == "power.capabilities") {
        auto caps = m.capabilities();
        return done({{"capabilities", caps ? Json(*caps) : Json(nullptr)}});
    }
    if (op == "power.schedule" || op == "power.cancel") {
        // A missing date becomes -1 and fails, as does one after latestWakeDate; the peer's pid is
        // kept with the wake.
        double date = numberField(r, "date").value_or(-1);
        if (date < 0 || date > limits::latestWakeDate) return missing("date");
        auto id = textField(r, "id");
        auto type = textField(r, "type");
        if (!id || !type) return missing(!id ? "id" : "type");
        ScheduledWake wake{date, *id, *type, peer.pid};
        return done({{"status", op == "power.schedule" ? m.schedule(wake) : m.cancel(wake)}});
    }
    if (op.starts_with("smc.")) {
        // Any other "smc." op is unknown and does not fall through to controlRequest.
        if (op != "smc.open" && op != "smc.close" && op != "smc.call") return std::nullopt;
        return smcRequest(m, op, r, peer);
    }
    if (op.starts_with("powerui.") || op.starts_with("prefs.") || op == "notify.post") {
        // An op with these prefixes that is not listed is unknown rather than handed to
        // controlRequest.
        static const char* known[] = {
            "powerui.available", "powerui.supported", "powerui.enabled", "powerui.limit", "powerui.setLimit",
            "prefs.get",         "prefs.set",         "prefs.remove",    "prefs.sync",    "notify.post"};
        for (const char* k : known)
            if (op == k) return nativeRequest(m, op, r, peer);
        return std::nullopt;
    }
    return controlRequest(m, op, r, peer);
}

} // namespace macsim
