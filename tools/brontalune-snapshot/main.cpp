// Draws the editor's faceplate with every control at its parameter's value
// into a PNG file, without a window or a host (kUsage below gives the
// arguments). Parameters start at their defaults and take each --set in
// order; GROUP is a page group's name ("fx", "osc") or index. --notes first
// plays those MIDI keys (0 to 127) together for a second through the engine,
// so that meters, scope and live traces show what they would; --open browser
// shows the preset browser open over the faceplate. The picture is the
// editor view's, with every widget and display. --help prints the usage. A
// bad argument prints one line naming it, then the usage, and exits with
// status 2, leaving no file.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brontalune/engine/param_table.h"
#include "cli/cli.h"
#include "live_editor.h"
#include "snapshot.h"

namespace {

namespace cli = brontalune::cli;
using cli::fail;
using cli::number;
using cli::in_quotes;

constexpr float kMaxZoom = 8;

constexpr char kUsage[] =
    "usage: brontalune-snapshot [--zoom Z] [--page GROUP=N]... [--set \"NAME=VALUE\"]... [--notes KEY,KEY,...]\n"
    "                           [--open browser] -o OUT.png\n"
    "Draws the editor with every control at its parameter's value into a PNG file.\n"
    "  --zoom Z          scale of the picture, above 0 and at most 8 (1)\n"
    "  --page GROUP=N    shows page N of a page group, by name (fx, osc) or index\n"
    "  --set NAME=VALUE  a parameter by its name (\"Volume=-6 dB\")\n"
    "  --notes K,K,...   plays these MIDI keys (0 to 127) for a second first\n"
    "  --open browser    with the preset browser open\n"
    "  -o OUT.png        the file to write\n"
    "  --help            this text\n";

struct Options {
  float zoom = 1;
  std::vector<std::string> pages;
  std::vector<std::string> sets;
  std::vector<std::uint8_t> notes;
  bool browser = false;
  std::optional<std::string> out;
};

std::vector<std::uint8_t> parse_notes(std::string_view arg) {
  std::vector<std::uint8_t> keys;
  for (std::size_t p = 0;;) {
    const std::size_t comma = arg.find(',', p);
    const std::string_view part = arg.substr(p, comma == std::string_view::npos ? std::string_view::npos : comma - p);
    const auto key = number<unsigned>(part);
    if (!key || *key > 127) fail("bad key " + in_quotes(part) + " in --notes " + in_quotes(arg) + ": expected 0 to 127");
    keys.push_back(static_cast<std::uint8_t>(*key));
    if (comma == std::string_view::npos) break;
    p = comma + 1;
  }
  return keys;
}

Options parse_args(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) fail(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "--zoom") {
      const std::string_view v = value();
      const auto z = number<float>(v);
      if (!z || *z <= 0 || *z > kMaxZoom) fail("bad --zoom " + in_quotes(v) + ": expected a number above 0, at most 8");
      o.zoom = *z;
    } else if (arg == "--page") {
      o.pages.emplace_back(value());
    } else if (arg == "--set") {
      o.sets.emplace_back(value());
    } else if (arg == "--open") {
      const std::string_view v = value();
      if (v != "browser") fail("bad --open " + in_quotes(v) + ": expected browser");
      o.browser = true;
    } else if (arg == "--notes") {
      o.notes = parse_notes(value());
    } else if (arg == "-o") {
      o.out = std::string(value());
    } else if (arg == "--help") {
      cli::help();
    } else {
      fail("unknown argument " + in_quotes(arg));
    }
  }
  if (!o.out) fail("missing -o OUT.png");
  return o;
}

void apply_page(quillframe::editor::EditorState& state, std::string_view arg) {
  const std::size_t eq = arg.find('=');
  if (eq == std::string_view::npos) fail("bad --page " + in_quotes(arg) + ": expected GROUP=N");
  const std::string_view name = arg.substr(0, eq);
  const auto groups = state.layout().page_groups;
  std::optional<std::uint16_t> group = state.layout().page_group(name);
  if (!group) {
    const auto index = number<std::uint16_t>(name);
    if (index && *index < groups.size()) group = *index;
  }
  if (!group) fail("unknown page group " + in_quotes(name) + " in --page " + in_quotes(arg));
  const auto page = number<std::uint16_t>(arg.substr(eq + 1));
  if (!page || *page >= groups[*group].pages.size())
    fail("bad page in --page " + in_quotes(arg) + ": group " + in_quotes(groups[*group].name) + " has pages 0 to " +
         std::to_string(groups[*group].pages.size() - 1));
  state.show_page(*group, *page);
}

}  // namespace

int main(int argc, char** argv) {
  cli::program = "brontalune-snapshot";
  cli::usage = kUsage;
  const Options o = parse_args(argc, argv);
  brontalune::snapshot::LiveEditor editor;
  auto& state = editor.state();
  for (const auto& p : o.pages) apply_page(state, p);
  for (const auto& s : o.sets) {
    const auto [id, v] = cli::parse_set(s);
    state.edit_once_plain(id, v);
  }
  if (!o.notes.empty()) editor.play(o.notes);
  if (o.browser) editor.open_browser();
  const auto pixels = editor.picture(o.zoom);
  if (const auto status = brontalune::snapshot::write_png(pixels, *o.out); !status.ok()) fail(status.error());
  return 0;
}
