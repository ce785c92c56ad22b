#include "Logic/Format/Catalog.hpp"

#include "Logic/Format/Fmt.hpp"

#include <QCoreApplication>
#include <QTranslator>

namespace app::Fmt {

bool installCatalog(const QString& directory) {
    if (language() == QLatin1String("en")) return true;
    static QTranslator translator;
    static const bool loaded = translator.load(QStringLiteral("tovrin_") + language(), directory);
    return loaded && QCoreApplication::installTranslator(&translator);
}

} // namespace app::Fmt
