import QtQuick

// The accent gradient from leading to trailing edge of the item it fills.
Gradient {
    orientation: Gradient.Horizontal
    GradientStop { position: 0; color: Ember.gradientStart }
    GradientStop { position: 1; color: Ember.gradientEnd }
}
