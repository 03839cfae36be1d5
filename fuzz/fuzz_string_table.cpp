// The string-table reader: any table text either is refused (not XML, no "Resources" root)
// or answers every tag it holds with the text of the first entry of that name in document
// order, as an independent walk (pugixml's own node search) finds it; an absent tag answers
// nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "FuzzCheck.h"
#include "localization/LocalizationManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pugi::xml_document doc;
  if (!doc.load_buffer(data, size)) return 0;
  pugi::xml_node root = doc.child("Resources");
  if (!root) return 0;
  int checked = 0;
  for (pugi::xml_node n = root.first_child(); n && checked < 64; n = n.next_sibling(), ++checked) {
    if (std::string_view(n.name()) != "string") continue;
    const std::string tag = n.attribute("name").value();
    auto got = game::LocalizationManager::FindText(root, tag);
    pugi::xml_node first = root.find_node([&](pugi::xml_node x) {
      return x.type() == pugi::node_element && std::string_view(x.name()) == "string" &&
             std::string_view(x.attribute("name").value()) == tag;
    });
    FUZZ_CHECK(first, "the entry itself is found");
    if (first.attribute("text")) {
      FUZZ_CHECK(got && *got == first.attribute("text").value(), "the first entry's text");
    } else {
      FUZZ_CHECK(!got, "an entry without text answers nothing");
    }
  }
  // No attribute value holds a NUL, so this tag is in no table.
  FUZZ_CHECK(!game::LocalizationManager::FindText(root, std::string_view("absent\0tag", 10)), "absent tag");
  return 0;
}
