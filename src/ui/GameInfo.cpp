/*
 * Makes the Google review link the one in use.
 */
#include "ui/GameInfo.h"

namespace game {

void GameInfo::Start() { ReviewURL = ReviewURL_Google; }

}  // namespace game
