// Renders notes through the engine into a 32-bit float stereo WAV file,
// without a host (kUsage below gives the arguments). PRESET is a file,
// either in the preset text format ("# quillframe preset") or a readable
// factory preset source (brontalune/presets/<Folder>/<Name>.txt), or, when no
// such file exists, a factory preset's "Folder/Name" ("Pad/Warm Pad").
// Parameters start at the table's defaults, then take the preset, then each
// --set in order. --help prints the usage. A bad argument prints one line
// naming it, then the usage, and exits with status 2, leaving no output file.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "brontalune/engine/bridge.h"
#include "brontalune/engine/param_table.h"
#include "brontalune/presets/factory_source.h"
#include "brontalune/src/factory.h"
#include "cli/cli.h"
#include "quillframe-clap/fpu.h"
#include "quillframe-model/preset.h"
#include "quillframe-model/preset_chars.h"
#include "wav.h"

namespace {

namespace cli = brontalune::cli;
using brontalune_engine::bridge::BrontaluneEngine;
using quillframe_bridge::note::NoteEvent;

using cli::fail;
using cli::number;
using cli::in_quotes;

// The cli helpers print this for --help and after each error line; the defaults in parentheses
// match those in Options.
constexpr char kUsage[] =
    "usage: brontalune-render [--rate HZ] [--block FRAMES] [--seconds S] [--preset PRESET]\n"
    "                         [--set \"NAME=VALUE\"]... [--note KEY:VELOCITY:START:LENGTH]... -o OUT.wav\n"
    "Renders the notes through the engine into a 32-bit float stereo WAV file and\n"
    "prints its peak and RMS levels in dB.\n"
    "  --rate HZ        sample rate, whole Hz (48000)\n"
    "  --block FRAMES   frames per process call, 1 to 1048576 (256)\n"
    "  --seconds S      length of the file (the last note's end plus 2 s)\n"
    "  --preset PRESET  a preset file, or a factory preset's FOLDER/NAME (\"Pad/Warm Pad\")\n"
    "  --set NAME=VALUE a parameter by its name, after the preset (\"Volume=-6 dB\")\n"
    "  --note K:V:S:L   MIDI key 0 to 127, velocity 0 to 1, start and length in seconds\n"
    "  -o OUT.wav       the file to write\n"
    "  --help           this text\n";

// Each frame holds two 4-byte floats, hence the division by 8.
constexpr std::uint64_t kMaxWavFrames = 0xFFFFFF00u / 8;  // the data chunk's 32-bit size

struct Note {
  std::uint8_t key;
  float velocity;
  double start;
  double length;
};

// rate_text keeps --rate as it was typed, so an engine error at creation quotes the user's text
// and not a reformatted double.
struct Options {
  double rate = 48000.0;
  std::string rate_text = "48000";
  std::uint64_t block = 256;
  std::optional<double> seconds;
  std::optional<std::string> preset;
  std::vector<std::string> sets;
  std::vector<Note> notes;
  std::optional<std::string> out;
};

Note parse_note(std::string_view arg) {
  std::vector<std::string_view> parts;
  // Splits at every colon and keeps empty pieces, so "60:1:0" yields three parts and "60:1:0:1:"
  // yields five; both fail the count check.
  for (std::size_t p = 0;;) {
    const std::size_t colon = arg.find(':', p);
    parts.push_back(arg.substr(p, colon == std::string_view::npos ? std::string_view::npos : colon - p));
    if (colon == std::string_view::npos) break;
    p = colon + 1;
  }
  const auto bad = [&](const char* why) { fail("bad note " + in_quotes(arg) + ": " + why); };
  if (parts.size() != 4) bad("expected KEY:VELOCITY:START:LENGTH");
  const auto key = number<int>(parts[0]);
  const auto velocity = number<float>(parts[1]);
  const auto start = number<double>(parts[2]);
  const auto length = number<double>(parts[3]);
  // An empty optional from number is reported the same way as an out-of-range value, each field
  // with its own message.
  if (!key || *key < 0 || *key > 127) bad("KEY must be a whole number from 0 to 127");
  if (!velocity || *velocity < 0.0f || *velocity > 1.0f) bad("VELOCITY must lie from 0 to 1");
  if (!start || *start < 0.0) bad("START must be seconds, 0 or more");
  if (!length || *length < 0.0) bad("LENGTH must be seconds, 0 or more");
  return Note{static_cast<std::uint8_t>(*key), *velocity, *start, *length};
}

Options parse_args(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Consumes the next argv entry as this option's value; an option at the end of the line with
    // no value is an error.
    const auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) fail(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "--rate") {
      const std::string_view v = value();
      const auto r = number<double>(v);
      // Rejects zero, negatives and fractions: 44100.5 fails because round gives 44101.
      if (!r || *r <= 0.0 || std::round(*r) != *r) fail("bad --rate " + in_quotes(v) + ": expected whole Hz");
      o.rate = *r;
      o.rate_text = std::string(v);
    } else if (arg == "--block") {
      const std::string_view v = value();
      const auto b = number<std::uint64_t>(v);
      if (!b || *b == 0 || *b > 1048576) fail("bad --block " + in_quotes(v) + ": expected 1 to 1048576 frames");
      o.block = *b;
    } else if (arg == "--seconds") {
      const std::string_view v = value();
      const auto s = number<double>(v);
      if (!s || *s < 0.0) fail("bad --seconds " + in_quotes(v) + ": expected seconds, 0 or more");
      o.seconds = *s;
    } else if (arg == "--preset") {
      o.preset = std::string(value());
    } else if (arg == "--set") {
      o.sets.emplace_back(value());
    } else if (arg == "--note") {
      o.notes.push_back(parse_note(value()));
    } else if (arg == "-o") {
      o.out = std::string(value());
    } else if (arg == "--help") {
      cli::help();
    } else {
      fail("unknown argument " + in_quotes(arg));
    }
  }
  // Checked after the loop, so -o may appear anywhere among the arguments.
  if (!o.out) fail("missing -o OUT.wav");
  return o;
}

// Replaces the whole vector with what values_for returns, so the preset overrides the defaults
// wholesale.
void apply_text(std::vector<float>& values, const std::string& what, const std::string& text) {
  const auto preset = quillframe_model::preset::Preset::parse(text);
  if (!preset.ok()) fail("bad --preset " + in_quotes(what) + ": " + preset.error());
  values = preset->values_for(brontalune::PARAMS);
}

bool is_preset_text(std::string_view text) {
  constexpr std::string_view kHeader = "# quillframe preset";
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  // With no newline, find returns npos and the substring runs to the end of the text.
  const std::string_view line = text.substr(start, text.find('\n', start) - start);
  return quillframe_model::preset::trim(line) == kHeader;
}

void apply_preset(std::vector<float>& values, const std::string& arg) {
  std::error_code ec;
  // The error_code overload reports a missing or unstatable path as false instead of throwing, so
  // such an argument falls through to the factory name lookup.
  if (std::filesystem::is_regular_file(arg, ec)) {
    std::ifstream in(arg, std::ios::binary);
    if (!in) fail("cannot read --preset " + in_quotes(arg));
    std::ostringstream text;
    text << in.rdbuf();
    // Text that starts with the preset header goes through Preset::parse; any other file is
    // compiled as factory preset source, with the path passed along.
    if (is_preset_text(text.str())) return apply_text(values, arg, text.str());
    const auto entry = brontalune::factory_source::compile(text.str(), brontalune::PARAMS, arg);
    if (!entry.ok()) fail("bad --preset " + in_quotes(arg) + ": " + entry.error());
    values = entry->values;
    return;
  }
  for (const auto& entry : brontalune::FACTORY) {
    if (std::string(entry.folder) + "/" + std::string(entry.name) == arg)
      return apply_text(values, arg, std::string(entry.text));
  }
  fail("cannot read --preset " + in_quotes(arg) + ": no such file or factory preset");
}

// At one frame, the offs of notes that began earlier come first, so that a
// key can end and start again there; then the ons; then the offs of notes of
// no length, which must follow their own ons.
struct Event {
  // The sort below compares this enumerator order when two events share a frame.
  enum class Order : std::uint8_t { EarlierOff, On, OwnOff };
  std::uint64_t frame;
  Order order;
  Note note;
};

// A level of 0 gives log10(0), which is minus infinity and prints as -inf.
std::string db(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", 20.0 * std::log10(x));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  cli::program = "brontalune-render";
  cli::usage = kUsage;
  const Options o = parse_args(argc, argv);

  std::vector<float> values;
  // values is indexed by parameter row, so each --set id below addresses it directly.
  for (const auto& row : brontalune::PARAMS) values.push_back(row.default_value);
  if (o.preset) apply_preset(values, *o.preset);
  for (const std::string& s : o.sets) {
    const auto [id, v] = cli::parse_set(s);
    values[id] = v;
  }

  // The engine takes a float rate; a rate it refuses is reported against the typed --rate text.
  const auto rate = static_cast<float>(o.rate);
  auto made = BrontaluneEngine::create(rate);
  if (!made.ok()) fail("bad --rate " + in_quotes(o.rate_text) + ": " + made.error());
  BrontaluneEngine engine = std::move(made).value();
  for (std::uint32_t i = 0; i < values.size(); ++i) engine.set_param(i, values[i]);
  engine.reset();

  double end = 0.0;
  for (const Note& n : o.notes) end = std::max(end, n.start + n.length);
  // With no --seconds the file runs 2 s past the latest note end: notes ending at 1.5 s and 3 s
  // give 5 s, which is 240000 frames at 48000 Hz; no notes give 2 s.
  const double seconds = o.seconds.value_or(end + 2.0);
  const double total_d = std::round(seconds * o.rate);
  // Checked in double before the cast, so an enormous --seconds never reaches the conversion to a
  // 64-bit frame count.
  if (total_d > static_cast<double>(kMaxWavFrames)) fail("bad --seconds: too long for a WAV file");
  const auto total = static_cast<std::uint64_t>(total_d);
  // Times round to the nearest frame: 0.0104 s at 48000 Hz is 499.2, so frame 499.
  const auto at = [&](double t) { return static_cast<std::uint64_t>(std::round(t * o.rate)); };

  std::vector<Event> events;
  for (const Note& n : o.notes) {
    const std::uint64_t on = at(n.start);
    // An off never comes before its on; if both round to the same frame, the off is OwnOff and
    // sorts after the on.
    const std::uint64_t off = std::max(on, at(n.start + n.length));
    events.push_back({on, Event::Order::On, n});
    // Take a note on key 60 ending at frame 480 and another on key 60 starting there: the first
    // note's off is EarlierOff, so it sorts before the second note's on and does not cut it short.
    events.push_back({off, off == on ? Event::Order::OwnOff : Event::Order::EarlierOff, n});
  }
  // stable_sort keeps argument order among events tied on both frame and order.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
  });

  brontalune_render::WavWriter wav;
  const std::string& out = *o.out;
  // A failed open removes whatever file may have been created before the error is reported.
  if (!wav.open(out, static_cast<std::uint32_t>(o.rate), total)) {
    std::remove(out.c_str());
    fail("cannot write -o " + in_quotes(out));
  }

  // The buffers hold one block and are reused; only the first n frames of a short last block are
  // measured and written.
  std::vector<float> left(o.block), right(o.block);
  double peak[2] = {0.0, 0.0}, sum[2] = {0.0, 0.0};
  std::size_t next = 0;
  const quillframe_bridge::transport::Transport transport;
  // Lives until main returns, so it covers every process call below.
  const quillframe_clap::fpu::DenormalsOff flush;  // as the plug-in's process calls do
  for (std::uint64_t start = 0; start < total; start += o.block) {
    // The last block may be short: 1000 frames at block 256 give 256, 256, 256 and 232.
    const std::uint64_t n = std::min<std::uint64_t>(o.block, total - start);
    engine.transport(transport);
    // Events split the block at their frames, as a host's would.
    for (std::uint64_t p = 0; p < n;) {
      // Sends every event whose frame has been reached; events at or past total are never sent.
      for (; next < events.size() && events[next].frame <= start + p; ++next) {
        const Event& e = events[next];
        if (e.order == Event::Order::On)
          engine.note(NoteEvent::NoteOn{0, e.note.key, e.note.velocity});
        else
          engine.note(NoteEvent::NoteOff{0, e.note.key, 0.0f});
      }
      std::uint64_t q = n;
      // After the loop above, the next event lies past start + p, so q > p and no sub-block is
      // empty: a block starting at 256 with an event at 300 runs frames 0 to 44, then 44 to the
      // block end.
      if (next < events.size()) q = std::min<std::uint64_t>(n, events[next].frame - start);
      const std::span<float> ch[2] = {std::span<float>(left).subspan(p, q - p),
                                      std::span<float>(right).subspan(p, q - p)};
      engine.process(ch);
      p = q;
    }
    for (std::uint64_t i = 0; i < n; ++i) {
      for (int c = 0; c < 2; ++c) {
        const double x = c == 0 ? left[i] : right[i];
        peak[c] = std::max(peak[c], std::fabs(x));
        sum[c] += x * x;
      }
    }
    // A failed write closes and deletes the partial file, and a failed close below does the same.
    if (!wav.write(std::span<const float>(left).first(n), std::span<const float>(right).first(n))) {
      wav.close();
      std::remove(out.c_str());
      fail("cannot write -o " + in_quotes(out));
    }
  }
  if (!wav.close()) {
    std::remove(out.c_str());
    fail("cannot write -o " + in_quotes(out));
  }
  // Dividing by at least 1 keeps --seconds 0 from dividing by zero; its sum is 0, so RMS prints
  // -inf.
  const double frames = static_cast<double>(std::max<std::uint64_t>(total, 1));
  std::printf("peak %s %s, rms %s %s\n", db(peak[0]).c_str(), db(peak[1]).c_str(),
              db(std::sqrt(sum[0] / frames)).c_str(), db(std::sqrt(sum[1] / frames)).c_str());
  return 0;
}
