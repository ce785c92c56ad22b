import QtQuick

// The hairline between the rows of a card, as wide as offered.
Rectangle {
    implicitHeight: 1
    implicitWidth: 1
    color: Ember.hair
}
