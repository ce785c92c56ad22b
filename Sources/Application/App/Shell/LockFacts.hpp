#pragma once

#include <QObject>

// What this macOS allows, for the pages: whether a limit can be held at all,
// and through what. Fixed for the process.
class LockFacts : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active CONSTANT)
    Q_PROPERTY(int macOSMajor READ macOSMajor CONSTANT)
    Q_PROPERTY(bool usesNative READ usesNative CONSTANT)
  public:
    using QObject::QObject;
    bool active() const;
    int macOSMajor() const;
    bool usesNative() const;
};
