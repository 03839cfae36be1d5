// The total time spent in the app over all launches, and its milestones. Every frame adds the
// frame's duration; when the whole seconds reach one of `timePoints`, OnTimePointReached(point)
// is raised and one second is added, so the point cannot fire again on the next frames of the
// same second. The total is read from "timeInApp" on the first frame and written back only
// when the app quits: a run that ends without a regular quit loses its play time.
#pragma once

#include <vector>

#include "platform/Event.h"
#include "platform/Singleton.h"

namespace game {

class TimeManager : public platform::Singleton<TimeManager> {
 public:
  static constexpr const char* timePrefName = "timeInApp";
  // A stored total beyond this (ten years) or below zero is damaged data and counts as 0.
  static constexpr double kMaxPlausibleSeconds = 10.0 * 365 * 24 * 3600;

  std::vector<int> timePoints{900, 3600, 5400, 10800, 21600};
  static inline platform::Event<int> OnTimePointReached;
  // Seconds in the app over all launches. Kept in double precision: a float total would
  // gain about 5 % on every 1/60 s frame once it passes 16384 s (its steps are 1/512 s).
  double secInApp = 0;

  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;

  // Adds `seconds` of play and raises the point the new total reaches (the frame tick).
  void AddTime(double seconds);
  // secInApp, read from the store first when no frame has run yet.
  double SecondsInApp() {
    EnsureLoaded();
    return secInApp;
  }
  // The stored total, checked ("timeInApp", default 0).
  double StoredSeconds() const;
  // Writes the whole seconds of the total under "timeInApp" (reading the stored one first
  // when no frame has run yet, so a quit before the first frame keeps it).
  void Store();

 private:
  void EnsureLoaded();
  bool loaded_ = false;
};

}  // namespace game
