#include "Logic/Panel/PanelFooter.hpp"

#include <QCoreApplication>

namespace app {

FooterWord footerWord(CheckupLevel level, const QString& summary) {
    switch (level) {
    case CheckupLevel::todo:
        return {summary, AttentionDot::todo};
    case CheckupLevel::broken:
        return {summary, AttentionDot::broken};
    case CheckupLevel::ok:
    case CheckupLevel::off:
        break;
    }
    return {QCoreApplication::translate("PanelFooter", "Service running"), AttentionDot::none};
}

} // namespace app
