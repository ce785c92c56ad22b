#pragma once

#include <QString>
#include <QStringList>

namespace app::Fmt {

// Installs the catalog of the interface language ("tovrin_ja.qm" in
// `directory`) on the running application; true when English needs none or
// the catalog loaded. Call again for a new application object.
bool installCatalog(const QString& directory);

// The languages whose catalog ("tovrin_ja.qm") is in `directory`, sorted.
QStringList shippedCatalogs(const QString& directory);

// The running application's Resources directory, beside its executable's
// (empty before the application object exists).
QString bundleResources();

} // namespace app::Fmt
