/*
 * DaemonService sends the simulated Mac's launch service requests naming its bundle and definition
 * file. Registering and unregistering share call, which turns a reply into no error or an Error;
 * status maps the reply's status text onto Status.
 */
#include "ServiceManagement.hpp"

#include "MacSimClient.hpp"

namespace platform::sm {

namespace {

Error unavailable() {
    return {serviceUnavailable, "The launch service isn\u2019t available."};
}

} // namespace

DaemonService::DaemonService(std::string bundle, std::string plistName)
    : bundle_(std::move(bundle)), plistName_(std::move(plistName)) {}

std::optional<Error> DaemonService::call(std::string_view op) const {
    auto reply = macsim::call({{"op", op}, {"bundle", bundle_}, {"plist", plistName_}});
    // No reply at all yields serviceUnavailable (7) with a fixed description.
    if (!reply) return unavailable();
    if (macsim::ok(reply)) return std::nullopt;
    auto code = reply->find("code");
    // A failed reply without an integer code counts as the service being unavailable too.
    if (code == reply->end() || !code->is_number_integer()) return unavailable();
    // Otherwise the reply's own code and error text are passed through.
    return Error{code->get<int>(), macsim::text(*reply, "error")};
}

std::optional<Error> DaemonService::registerService() const {
    return call("launch.register");
}

std::optional<Error> DaemonService::unregisterService() const {
    return call("launch.unregister");
}

Status DaemonService::status() const {
    auto reply = macsim::call({{"op", "launch.status"}, {"bundle", bundle_}, {"plist", plistName_}});
    // A missing or failed reply gives an empty text, which, like any unknown text, ends as
    // notFound.
    auto status = reply && macsim::ok(reply) ? macsim::text(*reply, "status") : std::string();
    if (status == "notRegistered") return Status::notRegistered;
    if (status == "enabled") return Status::enabled;
    if (status == "requiresApproval") return Status::requiresApproval;
    return Status::notFound;
}

} // namespace platform::sm
