// Safe-area (notch) handling of the play field: nothing to do on the platforms the game runs
// on today; kept so the layout has its place.
#pragma once

#include "platform/Component.h"

namespace game {

class iPhoneNotchSupport : public platform::Component {};

}  // namespace game
