/*
 * Finds and installs the Qt translation catalog for the interface language, looking for catalog
 * files by name in the application's Resources directory.
 */
#include "Logic/Format/Catalog.hpp"

#include "Logic/Format/Fmt.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

namespace app::Fmt {

bool installCatalog(const QString& directory) {
    // English is the source text, so it needs no catalog.
    if (language() == QLatin1String("en")) return true;
    // The translator and its load result are static, so the file is loaded once per process. Later
    // calls only install it on the current application object.
    static QTranslator translator;
    static const bool loaded = translator.load(QStringLiteral("tovrin_") + language(), directory);
    return loaded && QCoreApplication::installTranslator(&translator);
}

QStringList shippedCatalogs(const QString& directory) {
    if (directory.isEmpty()) return {};
    const QString prefix = QStringLiteral("tovrin_"), suffix = QStringLiteral(".qm");
    QStringList languages;
    for (const QString& file : QDir(directory).entryList({prefix + QLatin1Char('*') + suffix}, QDir::Files)) {
        // Strips the prefix and suffix: "tovrin_ja.qm" gives "ja". A bare "tovrin_.qm" gives an
        // empty name and is skipped.
        const QString language = file.mid(prefix.size(), file.size() - prefix.size() - suffix.size());
        if (!language.isEmpty()) languages.append(language);
    }
    languages.sort();
    return languages;
}

QString bundleResources() {
    if (!QCoreApplication::instance()) return {};
    // Resources sits beside the executable's directory, one level up from it.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
}

} // namespace app::Fmt
