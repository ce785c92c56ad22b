import QtQuick
import "../kit"

// The hairline between the strip's cells, as tall as the strip's row.
Rectangle {
    implicitWidth: 1
    color: Ember.hair
}
