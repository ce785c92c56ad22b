#pragma once

class KitAppearance;
class QQmlEngine;

// What every QML engine of the application needs: the C++ helpers under
// `import Tovrin.Bridge`, the symbol and shadow images, and items that tell a
// screen reader when they are disabled (AccessibleItems). The kit lives at
// "qrc:/kit", the panel at "qrc:/panel", the arrival panel at "qrc:/arrival".
namespace ui {

void registerTypes(KitAppearance& appearance); // once, before the first engine
void install(QQmlEngine& engine);

} // namespace ui
