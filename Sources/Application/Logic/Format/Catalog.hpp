#pragma once

#include <QString>

namespace app::Fmt {

// Installs the catalog of the interface language ("tovrin_ja.qm" in
// `directory`) on the running application; true when English needs none or
// the catalog loaded. Call again for a new application object.
bool installCatalog(const QString& directory);

} // namespace app::Fmt
