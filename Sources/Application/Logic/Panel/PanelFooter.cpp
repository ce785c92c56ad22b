#include "Logic/Panel/PanelFooter.hpp"

#include <QCoreApplication>

namespace app {

FooterWord footerWord(Checkup::Level level, const QString& summary) {
    switch (level) {
    case Checkup::Level::todo:
        return {summary, AttentionDot::todo};
    case Checkup::Level::broken:
        return {summary, AttentionDot::broken};
    case Checkup::Level::ok:
    case Checkup::Level::off:
        break;
    }
    return {QCoreApplication::translate("PanelFooter", "Service running"), AttentionDot::none};
}

} // namespace app
