/*
 * Parses a skeleton once into a flat list of child elements, then writes saved games from that
 * list by appending to a string. The constructor matches children to slots, the elements that take
 * a game's values, and sets `plain_` only when the skeleton has passed every check. Write goes
 * through the children in skeleton order and then adds the slots that were not found, with
 * WriteElement choosing the content of each. A skeleton that is not plain may hold only part of
 * its children, so Write must not be used on it.
 */
#include "save/DocumentSkeleton.h"

#include <charconv>

#include <pugixml.hpp>

namespace game {

// Indexed by Slot, so the names must stay in the order of that enum.
const char* const DocumentSkeleton::kSlotNames[kSlots] = {"ModeName",        "BlockData",           "ShapeInfo",
                                                          "Score",           "TotalRescueDone",     "TotalFreeRescueDone",
                                                          "PlacedBombs",     "RemainingTime",       "MovesCount"};

// Each early return leaves `plain_` false, which is how a skeleton is refused.
DocumentSkeleton::DocumentSkeleton(std::string_view templateText, std::string_view fallback) : source_(templateText) {
  pugi::xml_document doc;
  if (!doc.load_buffer(templateText.data(), templateText.size()) || !doc.document_element())
    doc.load_buffer(fallback.data(), fallback.size());
  pugi::xml_node root = doc.document_element();
  // One root element, alone in the document, without attributes or text.
  if (!root || root != doc.first_child() || root.next_sibling() || root.first_attribute()) return;
  root_ = root.name();
  for (pugi::xml_node n : root.children()) {
    if (n.type() != pugi::node_element || n.first_attribute()) return;
    Element e;
    e.name = n.name();
    if (pugi::xml_node t = n.first_child()) {
      // A CDATA section, a nested element or a second node beside the text makes the skeleton not
      // plain.
      if (t.type() != pugi::node_pcdata || t.next_sibling()) return;
      e.hasText = true;
      e.text = t.value();
    }
    for (int s = 0; s < kSlots; ++s)
      if (!present_[s] && e.name == kSlotNames[s]) {
        // Marking the slot as taken makes a second element of the same name an ordinary one, which
        // keeps its own text.
        present_[s] = true;
        e.slot = s;
        // The lists are appended to: a text before them would share their lines.
        if ((s == kBlockData || s == kBombs) && e.hasText) return;
        break;
      }
    children_.push_back(std::move(e));
  }
  plain_ = true;
}

void DocumentSkeleton::AppendEscaped(std::string& out, std::string_view text) {
  for (char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    if (u == 0) break;
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        if (u < 32 && u != '\t' && u != '\n' && u != '\r') {
          // Always two digits, which is enough for codes below 32: code 7 becomes &#07; and code
          // 27 becomes &#27;.
          out += "&#";
          out += static_cast<char>('0' + u / 10);
          out += static_cast<char>('0' + u % 10);
          out += ';';
        } else {
          out += ch;
        }
    }
  }
}

void DocumentSkeleton::AppendInt(std::string& out, std::int64_t n) {
  // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of room
  // and `ec` needs no check.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, static_cast<size_t>(end - buf));
}

namespace {

// <name>value</name>, the value written by `write`.
template <typename WriteValue>
void Element(std::string& out, std::string_view name, WriteValue&& write) {
  out += '<';
  out += name;
  out += '>';
  write();
  out += "</";
  out += name;
  out += '>';
}

void Text(std::string& out, std::string_view name, std::string_view text) {
  Element(out, name, [&] { DocumentSkeleton::AppendEscaped(out, text); });
}

void Number(std::string& out, std::string_view name, std::int64_t n) {
  Element(out, name, [&] { DocumentSkeleton::AppendInt(out, n); });
}

void Empty(std::string& out, std::string_view name) {
  out += '<';
  out += name;
  out += " />";
}

void Close(std::string& out, std::string_view name) {
  out += "\n  </";
  out += name;
  out += '>';
}

}  // namespace

// Writes one child on its own line. `e` is the skeleton's element, or null for a slot that the
// skeleton lacks; `slot` is -1 for an element that no value fills. Cases that return have written
// the element, and those that break fall through to the skeleton's own content.
void DocumentSkeleton::WriteElement(std::string& out, std::string_view name, const Element* e, int slot, const Values& v) const {
  out += "\n  ";
  switch (slot) {
    case kModeName: return Text(out, name, ModeName(v.named));
    case kShapeInfo: return Text(out, name, v.shapeInfo);
    case kScore: return Number(out, name, v.score);
    case kRescues: return Number(out, name, v.totalRescueDone);
    case kFreeRescues: return Number(out, name, v.totalFreeRescueDone);
    case kMoves: return Number(out, name, v.movesCount);
    case kTime:
      // In other modes the skeleton's own text is kept, so a default given there survives.
      if (v.mode == GameMode::TIMED) return Number(out, name, v.remainingTime);
      break;
    case kBlockData: {
      const int n = v.rows ? v.rows->Count() : 0;
      // A missing board and a board without rows both give the short empty form, not an opening
      // and a closing tag.
      if (n <= 0) return Empty(out, name);
      out += '<';
      out += name;
      out += '>';
      for (int r = 0; r < n; ++r) {
        out += "\n    <Row>";
        v.rows->Append(out, r);
        out += "</Row>";
      }
      return Close(out, name);
    }
    case kBombs:
      // Without bombs, even in BLAST, the element comes out empty through the fallback below.
      if (v.mode == GameMode::BLAST && v.bombs && !v.bombs->empty()) {
        out += '<';
        out += name;
        out += '>';
        for (const PlacedBomb& b : *v.bombs) {
          out += "\n    <Bomb rowID=\"";
          AppendInt(out, b.rowID);
          out += "\" columnID=\"";
          AppendInt(out, b.columnID);
          out += "\" bombCounter=\"";
          AppendInt(out, b.bombCounter);
          out += "\" />";
        }
        return Close(out, name);
      }
      break;
    default: break;
  }
  // Not filled (in this mode): as the skeleton has it.
  if (e && e->hasText) Text(out, name, e->text);
  else Empty(out, name);
}

void DocumentSkeleton::Write(std::string& out, const Values& v) const {
  out.clear();
  out += '<';
  out += root_;
  out += '>';
  for (const Element& e : children_) WriteElement(out, e.name, &e, e.slot, v);
  // Filled elements the skeleton lacks are appended in filling order, each only where its
  // mode fills it (the bombs in BLAST, the remaining time in TIMED).
  for (int s = 0; s < kSlots; ++s) {
    // Bombs and time are left out here in other modes, whereas a skeleton that has these elements
    // keeps them in any mode.
    if (present_[s] || (s == kBombs && v.mode != GameMode::BLAST) || (s == kTime && v.mode != GameMode::TIMED)) continue;
    WriteElement(out, kSlotNames[s], nullptr, s, v);
  }
  out += "\n</";
  out += root_;
  out += ">\n";
}

}  // namespace game
