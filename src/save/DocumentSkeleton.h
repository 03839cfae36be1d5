// The saved-game skeleton ("BoardTemplate") read once and written out again with one game's
// values, straight into a string whose capacity is kept from save to save: no document tree is
// built per save. The text is byte for byte what filling the skeleton's XML tree and writing it
// indented by two spaces (no declaration) gives: children on their own lines, an element
// without content as "<Name />", text escaped (&amp; &lt; &gt;, control characters as &#NN;).
//
// Only a plain skeleton is written this way: one root element without attributes or text,
// whose children are elements without attributes and with at most a text (BlockData and
// PlacedBombs without one). Any other skeleton is not Plain(); the caller then fills a tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "save/GameMode.h"
#include "save/PlacedBomb.h"

namespace game {

class DocumentSkeleton {
 public:
  // The board's rows, each written as the text of one Row element.
  class Rows {
   public:
    virtual ~Rows() = default;
    virtual int Count() const = 0;
    // Appends row r's text, escaped.
    virtual void Append(std::string& out, int r) const = 0;
  };

  // One saved game. `named` is written as ModeName; `mode` decides whether the bombs (BLAST)
  // and the remaining time (TIMED) are written.
  struct Values {
    GameMode named = GameMode::CLASSIC;
    GameMode mode = GameMode::CLASSIC;
    const Rows* rows = nullptr;  // none: BlockData stays empty
    std::string_view shapeInfo;
    std::int32_t score = 0, totalRescueDone = 0, totalFreeRescueDone = 0;
    const std::vector<PlacedBomb>* bombs = nullptr;
    std::int32_t remainingTime = 0, movesCount = 0;
  };

  // Reads `templateText`; `fallback` when that is not well-formed or has no root element.
  DocumentSkeleton(std::string_view templateText, std::string_view fallback);
  bool Plain() const { return plain_; }
  // The text it was read from (to tell whether a kept skeleton still fits).
  const std::string& Source() const { return source_; }

  // Writes the document into `out` (cleared first, its capacity kept). Plain() skeletons only.
  void Write(std::string& out, const Values& v) const;

  // Appends `text` escaped as element text (up to a NUL, as a C string ends).
  static void AppendEscaped(std::string& out, std::string_view text);
  static void AppendInt(std::string& out, std::int64_t n);

 private:
  // The filled elements, in filling order.
  enum Slot : int { kModeName, kBlockData, kShapeInfo, kScore, kRescues, kFreeRescues, kBombs, kTime, kMoves, kSlots };
  static const char* const kSlotNames[kSlots];

  struct Element {
    std::string name;
    std::string text;  // the skeleton's own text
    bool hasText = false;
    int slot = -1;  // the filled element this is (its first of that name), or -1
  };

  void WriteElement(std::string& out, std::string_view name, const Element* e, int slot, const Values& v) const;

  std::string source_;
  bool plain_ = false;
  std::string root_;
  std::vector<Element> children_;
  bool present_[kSlots] = {};
};

}  // namespace game
