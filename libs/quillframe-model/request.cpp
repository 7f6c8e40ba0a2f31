/*
 * Prints each request as its type name followed by its fields in braces, through a visitor over
 * the Request variant. Requests with no fields print just their name. Tests and logs use this to
 * show a request, such as MatchLevel with its meter, param and target level.
 */
#include "quillframe-model/request.h"

#include <ostream>

namespace quillframe_model::request {
namespace {

// std::visit needs an overload for every alternative, so a new Request type without one here fails
// to compile.
struct Printer {
  std::ostream& os;
  void operator()(const Menu& r) { os << "Menu { control: " << r.control << ", param: " << r.param << " }"; }
  void operator()(const Presets& r) { os << "Presets { control: " << r.control << " }"; }
  void operator()(const Panel& r) { os << "Panel { control: " << r.control << " }"; }
  void operator()(const ShowPage& r) { os << "ShowPage { control: " << r.control << " }"; }
  // The bool is printed as a word, so the text does not depend on the stream's boolalpha flag.
  void operator()(const PresetStep& r) { os << "PresetStep { forward: " << (r.forward ? "true" : "false") << " }"; }
  void operator()(const PresetSave&) { os << "PresetSave"; }
  void operator()(const PresetSaveAs&) { os << "PresetSaveAs"; }
  void operator()(const PresetInit&) { os << "PresetInit"; }
  void operator()(const PresetRandomise&) { os << "PresetRandomise"; }
  void operator()(const MatchLevel& r) {
    os << "MatchLevel { meter: " << r.meter << ", param: " << r.param << ", target_db: " << r.target_db << " }";
  }
};

}  // namespace

std::ostream& operator<<(std::ostream& os, const Request& r) {
  // The visitor holds the stream by reference, and the stream is returned for chaining.
  std::visit(Printer{os}, r);
  return os;
}

}  // namespace quillframe_model::request
