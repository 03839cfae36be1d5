// The three paid hints of the play field: undo the last placement (1 coin), throw the
// offered shapes away for new ones (5 coins), clear the middle of the board (10 coins, counts
// as a rescue paid with coins). The coin is taken first; too few coins open the coin shop.
#pragma once

#include "platform/Component.h"

namespace game {

class HintsPanel : public platform::Component {
 public:
  static constexpr int kUndoPrice = 1;
  static constexpr int kShufflePrice = 5;
  static constexpr int kClearFieldPrice = 10;

  void Undo();
  void ShuffleShapes();
  void ClearGameField();
  void SaveGame();

 private:
  // Input gate, then the price; false (and the shop opened when the price was the problem).
  bool Pay(int price);
};

}  // namespace game
