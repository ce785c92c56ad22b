import QtQuick

// The battery reader's face: one snapshot.
QtObject {
    property var snapshot: ({ percentage: 80, isPluggedIn: true, cycleCount: 212, healthPercent: 93,
                              temperatureCelsius: 31.4 })
}
