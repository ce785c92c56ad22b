#pragma once

// The data directory refusing what the service records there (a full disk, a
// read-only mount) is said once, with the reason, until a write goes through
// again. Holding the limit never depends on it.
namespace record {

// After each attempt to write a file of the data directory: whether it was
// written and, when not, the errno of the failure.
void attempted(bool written, int error);

} // namespace record
