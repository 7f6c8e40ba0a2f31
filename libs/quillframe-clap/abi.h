// The CLAP 1.2.2 binary interface, as far as this plug-in uses it: records in
// C layout with the field order the standard fixes, the ids, flags and event
// types. Written here from the standard's published facts; every record's size
// and the offsets hosts rely on are pinned below for x86-64.
//
// Nothing outside libs/quillframe-clap/ sees these types.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillframe_clap::abi {

extern "C" {

using clap_id = std::uint32_t;
// The largest 32-bit value, reserved as the id that names no parameter; the binding's param thunks
// refuse calls that pass it.
inline constexpr clap_id kInvalidId = 0xFFFFFFFFu;

// These capacities fix the record layouts: ParamInfo's name and module arrays alone take 1280 of
// its 1320 bytes.
inline constexpr std::size_t kNameSize = 256;
inline constexpr std::size_t kPathSize = 1024;

struct Version {
  std::uint32_t major;
  std::uint32_t minor;
  std::uint32_t revision;
};
// The standard version this interface is written against, carried in the entry, descriptor and
// host records.
inline constexpr Version kVersion{1, 2, 2};

struct Host;
struct Plugin;
struct PluginDescriptor;

// The exported entry record: a 12-byte version padded to 16, then three function pointers, giving
// the 40 bytes pinned below.
struct PluginEntry {
  Version clap_version;
  bool (*init)(const char* plugin_path);
  void (*deinit)();
  const void* (*get_factory)(const char* factory_id);
};

// The id passed to get_factory to ask for the plug-in factory record below.
inline constexpr char kPluginFactoryId[] = "clap.plugin-factory";

// Every function takes its own factory record as the first argument.
struct PluginFactory {
  std::uint32_t (*get_plugin_count)(const PluginFactory* factory);
  const PluginDescriptor* (*get_plugin_descriptor)(const PluginFactory* factory, std::uint32_t index);
  const Plugin* (*create_plugin)(const PluginFactory* factory, const Host* host, const char* plugin_id);
};

// A version padded to 16 bytes plus nine pointers makes 88 bytes.
struct PluginDescriptor {
  Version clap_version;
  const char* id;
  const char* name;
  const char* vendor;
  const char* url;
  const char* manual_url;
  const char* support_url;
  const char* version;
  const char* description;
  const char* const* features;  // null-terminated
};

// host_data belongs to the host; host services such as logging, timers and params are reached
// through get_extension with the extension ids listed further down.
struct Host {
  Version clap_version;
  void* host_data;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  const void* (*get_extension)(const Host* host, const char* extension_id);
  void (*request_restart)(const Host* host);
  void (*request_process)(const Host* host);
  void (*request_callback)(const Host* host);
};

// Events.
inline constexpr std::uint16_t kCoreEventSpace = 0;
// Values of the header's type field in the core space (space_id 0); the enum is 16 bits wide so it
// matches that field.
enum EventType : std::uint16_t {
  kEventNoteOn = 0,
  kEventNoteOff = 1,
  kEventNoteChoke = 2,
  kEventNoteEnd = 3,
  kEventNoteExpression = 4,
  kEventParamValue = 5,
  kEventParamMod = 6,
  kEventParamGestureBegin = 7,
  kEventParamGestureEnd = 8,
  kEventTransport = 9,
  kEventMidi = 10,
  kEventMidiSysex = 11,
  kEventMidi2 = 12,
};
// Bits of EventHeader::flags.
inline constexpr std::uint32_t kEventIsLive = 1u << 0;
inline constexpr std::uint32_t kEventDontRecord = 1u << 1;

// Every event starts with this header: type picks the record and size gives the bytes it spans,
// for example 40 for a note event.
struct EventHeader {
  std::uint32_t size;  // of the whole event, header included
  std::uint32_t time;  // sample offset within the block
  std::uint16_t space_id;
  std::uint16_t type;
  std::uint32_t flags;
};

// Layout: header 0 to 16, note_id 16, port_index 20, channel 22, key 24, four bytes of padding,
// velocity 32, total 40.
struct EventNote {
  EventHeader header;
  std::int32_t note_id;  // -1: unspecified
  std::int16_t port_index;
  std::int16_t channel;  // -1: every channel
  std::int16_t key;      // -1: every key
  double velocity;       // 0..1
};

// Three raw MIDI bytes follow a 16-bit port index, so data sits at offset 18 and the record pads
// to 24 for 4-byte alignment.
struct EventMidi {
  EventHeader header;
  std::uint16_t port_index;
  std::uint8_t data[3];
};

// Padding follows param_id so the cookie pointer starts at 24; note_id is at 32, key at 40, and
// padding pushes value to 48.
struct EventParamValue {
  EventHeader header;
  clap_id param_id;
  void* cookie;
  std::int32_t note_id;
  std::int16_t port_index;
  std::int16_t channel;
  std::int16_t key;
  double value;
};

// A header plus one 32-bit id with no padding, so 20 bytes.
struct EventParamGesture {
  EventHeader header;
  clap_id param_id;
};

// Fixed-point song positions: value * 2^31.
using BeatTime = std::int64_t;
using SecTime = std::int64_t;
// Converts between double positions and the fixed-point fields: 1.5 beats becomes 1.5 * 2147483648
// = 3221225472.
inline constexpr double kBeatTimeFactor = 2147483648.0;
inline constexpr double kSecTimeFactor = 2147483648.0;

// Bits of EventTransport::flags that mark which groups of its fields carry values.
inline constexpr std::uint32_t kTransportHasTempo = 1u << 0;
inline constexpr std::uint32_t kTransportHasBeatsTimeline = 1u << 1;
inline constexpr std::uint32_t kTransportHasSecondsTimeline = 1u << 2;
inline constexpr std::uint32_t kTransportHasTimeSignature = 1u << 3;
inline constexpr std::uint32_t kTransportIsPlaying = 1u << 4;

// Layout: flags at 16 with padding to 24, eight 8-byte positions and tempo fields from 24 to 88,
// bar_start 88, bar_number 96, tsig_num 100, tsig_denom 102, total 104.
struct EventTransport {
  EventHeader header;
  std::uint32_t flags;
  BeatTime song_pos_beats;
  SecTime song_pos_seconds;
  double tempo;
  double tempo_inc;
  BeatTime loop_start_beats;
  BeatTime loop_end_beats;
  SecTime loop_start_seconds;
  SecTime loop_end_seconds;
  BeatTime bar_start;
  std::int32_t bar_number;
  std::uint16_t tsig_num;
  std::uint16_t tsig_denom;
};

// A host-owned list read by index: size gives the count and get gives the header at an index; ctx
// belongs to the host.
struct InputEvents {
  void* ctx;
  std::uint32_t (*size)(const InputEvents* list);
  const EventHeader* (*get)(const InputEvents* list, std::uint32_t index);
};

// try_push hands one event to the host, and its result says whether the host took it.
struct OutputEvents {
  void* ctx;
  bool (*try_push)(const OutputEvents* list, const EventHeader* event);
};

// Processing.
struct AudioBuffer {
  // Per-channel sample pointers, one array for 32-bit samples and one for 64-bit samples.
  float** data32;
  double** data64;
  std::uint32_t channel_count;
  std::uint32_t latency;
  // A 64-bit mask, which leaves one bit for each of channels 0 to 63.
  std::uint64_t constant_mask;
};

using ProcessStatus = std::int32_t;
// Status values returned from process; the binding answers with 0 whenever it refuses the call.
inline constexpr ProcessStatus kProcessError = 0;
inline constexpr ProcessStatus kProcessContinue = 1;
inline constexpr ProcessStatus kProcessContinueIfNotQuiet = 2;
inline constexpr ProcessStatus kProcessTail = 3;
inline constexpr ProcessStatus kProcessSleep = 4;

// Layout: steady_time 0, frames_count 8, padding, transport 16, inputs 24, outputs 32, the counts
// at 40 and 44, in_events 48, out_events 56, total 64.
struct Process {
  std::int64_t steady_time;
  std::uint32_t frames_count;
  const EventTransport* transport;
  const AudioBuffer* audio_inputs;
  AudioBuffer* audio_outputs;
  std::uint32_t audio_inputs_count;
  std::uint32_t audio_outputs_count;
  const InputEvents* in_events;
  const OutputEvents* out_events;
};

// Twelve 8-byte slots make 96 bytes; plugin_data is the plug-in's own pointer, and each call gets
// it back from the record passed as the first argument.
struct Plugin {
  const PluginDescriptor* desc;
  void* plugin_data;
  bool (*init)(const Plugin* plugin);
  void (*destroy)(const Plugin* plugin);
  bool (*activate)(const Plugin* plugin, double sample_rate, std::uint32_t min_frames_count,
                   std::uint32_t max_frames_count);
  void (*deactivate)(const Plugin* plugin);
  bool (*start_processing)(const Plugin* plugin);
  void (*stop_processing)(const Plugin* plugin);
  void (*reset)(const Plugin* plugin);
  ProcessStatus (*process)(const Plugin* plugin, const Process* process);
  const void* (*get_extension)(const Plugin* plugin, const char* id);
  void (*on_main_thread)(const Plugin* plugin);
};

// Extension ids.
inline constexpr char kExtParams[] = "clap.params";
// Compared with the id a host passes to get_extension; the params, gui, timer-support and log ids
// also name host-side extensions.
inline constexpr char kExtState[] = "clap.state";
inline constexpr char kExtGui[] = "clap.gui";
inline constexpr char kExtAudioPorts[] = "clap.audio-ports";
inline constexpr char kExtNotePorts[] = "clap.note-ports";
inline constexpr char kExtLatency[] = "clap.latency";
inline constexpr char kExtTimerSupport[] = "clap.timer-support";
inline constexpr char kExtLog[] = "clap.log";

// Parameters.
inline constexpr std::uint32_t kParamIsStepped = 1u << 0;
// Bits of ParamInfo::flags; the positions between bits 5 and 10 and between 10 and 15 are unused
// here.
inline constexpr std::uint32_t kParamIsPeriodic = 1u << 1;
inline constexpr std::uint32_t kParamIsHidden = 1u << 2;
inline constexpr std::uint32_t kParamIsReadonly = 1u << 3;
inline constexpr std::uint32_t kParamIsBypass = 1u << 4;
inline constexpr std::uint32_t kParamIsAutomatable = 1u << 5;
inline constexpr std::uint32_t kParamIsModulatable = 1u << 10;
inline constexpr std::uint32_t kParamRequiresProcess = 1u << 15;
inline constexpr std::uint32_t kParamIsEnum = 1u << 16;

// Layout: id 0, flags 4, cookie 8, name 16 to 272, module 272 to 1296, then the three doubles at
// 1296, 1304 and 1312, total 1320.
struct ParamInfo {
  clap_id id;
  std::uint32_t flags;
  void* cookie;
  char name[kNameSize];
  char module[kPathSize];
  double min_value;
  double max_value;
  double default_value;
};

// The plug-in side of the params extension; the binding fills it with thunks that check pointers
// and ids before they reach the instance.
struct PluginParams {
  std::uint32_t (*count)(const Plugin* plugin);
  bool (*get_info)(const Plugin* plugin, std::uint32_t param_index, ParamInfo* info);
  bool (*get_value)(const Plugin* plugin, clap_id param_id, double* out_value);
  bool (*value_to_text)(const Plugin* plugin, clap_id param_id, double value, char* out_buffer,
                        std::uint32_t out_buffer_capacity);
  bool (*text_to_value)(const Plugin* plugin, clap_id param_id, const char* text, double* out_value);
  void (*flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

// Flags for HostParams::rescan, one bit each.
inline constexpr std::uint32_t kParamRescanValues = 1u << 0;
inline constexpr std::uint32_t kParamRescanText = 1u << 1;
inline constexpr std::uint32_t kParamRescanInfo = 1u << 2;
inline constexpr std::uint32_t kParamRescanAll = 1u << 3;

struct HostParams {
  void (*rescan)(const Host* host, std::uint32_t flags);
  void (*clear)(const Host* host, clap_id param_id, std::uint32_t flags);
  void (*request_flush)(const Host* host);
};

// State.
struct InputStream {
  // Both streams belong to the host: read and write take a byte count and return a signed 64-bit
  // result.
  void* ctx;
  std::int64_t (*read)(const InputStream* stream, void* buffer, std::uint64_t size);
};
struct OutputStream {
  void* ctx;
  std::int64_t (*write)(const OutputStream* stream, const void* buffer, std::uint64_t size);
};
struct PluginState {
  bool (*save)(const Plugin* plugin, const OutputStream* stream);
  bool (*load)(const Plugin* plugin, const InputStream* stream);
};

// Editor window.
inline constexpr char kWindowApiX11[] = "x11";

// api names the window system and so selects which union member holds the handle; the union is 8
// bytes wide, so the record is 16.
struct Window {
  const char* api;
  union {
    void* cocoa;
    unsigned long x11;
    void* win32;
    void* ptr;
  };
};

// Three bools padded to 4, then the two 32-bit ratio terms at 4 and 8, giving 12 bytes.
struct GuiResizeHints {
  bool can_resize_horizontally;
  bool can_resize_vertically;
  bool preserve_aspect_ratio;
  std::uint32_t aspect_ratio_width;
  std::uint32_t aspect_ratio_height;
};

struct PluginGui {
  bool (*is_api_supported)(const Plugin* plugin, const char* api, bool is_floating);
  bool (*get_preferred_api)(const Plugin* plugin, const char** api, bool* is_floating);
  bool (*create)(const Plugin* plugin, const char* api, bool is_floating);
  void (*destroy)(const Plugin* plugin);
  bool (*set_scale)(const Plugin* plugin, double scale);
  bool (*get_size)(const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
  bool (*can_resize)(const Plugin* plugin);
  bool (*get_resize_hints)(const Plugin* plugin, GuiResizeHints* hints);
  bool (*adjust_size)(const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
  bool (*set_size)(const Plugin* plugin, std::uint32_t width, std::uint32_t height);
  bool (*set_parent)(const Plugin* plugin, const Window* window);
  bool (*set_transient)(const Plugin* plugin, const Window* window);
  void (*suggest_title)(const Plugin* plugin, const char* title);
  bool (*show)(const Plugin* plugin);
  bool (*hide)(const Plugin* plugin);
};

struct HostGui {
  void (*resize_hints_changed)(const Host* host);
  bool (*request_resize)(const Host* host, std::uint32_t width, std::uint32_t height);
  bool (*request_show)(const Host* host);
  bool (*request_hide)(const Host* host);
  void (*closed)(const Host* host, bool was_destroyed);
};

// Ports.
inline constexpr std::uint32_t kAudioPortIsMain = 1u << 0;
inline constexpr std::uint32_t kAudioPortSupports64Bits = 1u << 1;
inline constexpr char kPortStereo[] = "stereo";
inline constexpr char kPortMono[] = "mono";

// Layout: id 0, name 4 to 260, flags 260, channel_count 264, padding, port_type 272, in_place_pair
// 280, total 288.
struct AudioPortInfo {
  clap_id id;
  char name[kNameSize];
  std::uint32_t flags;
  std::uint32_t channel_count;
  const char* port_type;
  clap_id in_place_pair;
};

struct PluginAudioPorts {
  std::uint32_t (*count)(const Plugin* plugin, bool is_input);
  bool (*get)(const Plugin* plugin, std::uint32_t index, bool is_input, AudioPortInfo* info);
};

// Dialect bits used in NotePortInfo's dialect fields.
inline constexpr std::uint32_t kNoteDialectClap = 1u << 0;
inline constexpr std::uint32_t kNoteDialectMidi = 1u << 1;
inline constexpr std::uint32_t kNoteDialectMidiMpe = 1u << 2;
inline constexpr std::uint32_t kNoteDialectMidi2 = 1u << 3;

// Three 32-bit fields and then the name: 12 + 256 = 268 bytes with no trailing padding.
struct NotePortInfo {
  clap_id id;
  std::uint32_t supported_dialects;
  std::uint32_t preferred_dialect;
  char name[kNameSize];
};

struct PluginNotePorts {
  std::uint32_t (*count)(const Plugin* plugin, bool is_input);
  bool (*get)(const Plugin* plugin, std::uint32_t index, bool is_input, NotePortInfo* info);
};

struct PluginLatency {
  std::uint32_t (*get)(const Plugin* plugin);
};

// Timers and logging.
struct PluginTimerSupport {
  void (*on_timer)(const Plugin* plugin, clap_id timer_id);
};
// The id that register_timer writes back is the one on_timer later receives.
struct HostTimerSupport {
  bool (*register_timer)(const Host* host, std::uint32_t period_ms, clap_id* timer_id);
  bool (*unregister_timer)(const Host* host, clap_id timer_id);
};

using LogSeverity = std::int32_t;
// Severities for HostLog::log; the binding logs bad host calls as host-misbehaving and instance
// failures as error.
inline constexpr LogSeverity kLogDebug = 0;
inline constexpr LogSeverity kLogInfo = 1;
inline constexpr LogSeverity kLogWarning = 2;
inline constexpr LogSeverity kLogError = 3;
inline constexpr LogSeverity kLogFatal = 4;
inline constexpr LogSeverity kLogHostMisbehaving = 5;
inline constexpr LogSeverity kLogPluginMisbehaving = 6;

struct HostLog {
  void (*log)(const Host* host, LogSeverity severity, const char* message);
};

}  // extern "C"

// Hosts compiled against the standard read these records at these offsets.
static_assert(sizeof(PluginEntry) == 40);
// Each size follows from C layout on x86-64 with 8-byte pointers and doubles; a mismatch stops the
// build instead of shifting the fields hosts read.
static_assert(sizeof(PluginFactory) == 24);
static_assert(sizeof(PluginDescriptor) == 88);
static_assert(sizeof(Plugin) == 96);
static_assert(sizeof(Host) == 88);
static_assert(sizeof(Process) == 64);
static_assert(sizeof(AudioBuffer) == 32);
static_assert(sizeof(EventHeader) == 16);
// channel and key fall at 22 and 24, and double alignment pushes velocity from 26 to 32.
static_assert(sizeof(EventNote) == 40 && offsetof(EventNote, velocity) == 32);
static_assert(offsetof(EventNote, channel) == 22 && offsetof(EventNote, key) == 24);
static_assert(sizeof(EventMidi) == 24 && offsetof(EventMidi, data) == 18);
static_assert(sizeof(EventParamValue) == 56 && offsetof(EventParamValue, value) == 48);
static_assert(sizeof(EventParamGesture) == 20);
static_assert(sizeof(EventTransport) == 104);
static_assert(offsetof(EventTransport, flags) == 16 && offsetof(EventTransport, tempo) == 40);
static_assert(offsetof(EventTransport, bar_number) == 96 && offsetof(EventTransport, tsig_num) == 100);
static_assert(sizeof(InputEvents) == 24 && sizeof(OutputEvents) == 16);
static_assert(sizeof(PluginParams) == 48);
// The 256 + 1024 text bytes make up most of the record.
static_assert(sizeof(ParamInfo) == 1320);
static_assert(offsetof(ParamInfo, name) == 16 && offsetof(ParamInfo, module) == 272);
static_assert(offsetof(ParamInfo, min_value) == 1296);
static_assert(sizeof(PluginState) == 16 && sizeof(InputStream) == 16 && sizeof(OutputStream) == 16);
static_assert(sizeof(PluginGui) == 120 && sizeof(Window) == 16 && sizeof(GuiResizeHints) == 12);
static_assert(sizeof(PluginAudioPorts) == 16);
static_assert(sizeof(AudioPortInfo) == 288 && offsetof(AudioPortInfo, port_type) == 272);
static_assert(sizeof(PluginNotePorts) == 16 && sizeof(NotePortInfo) == 268);
static_assert(sizeof(PluginLatency) == 8 && sizeof(PluginTimerSupport) == 8);
static_assert(sizeof(HostParams) == 24 && sizeof(HostGui) == 40);
static_assert(sizeof(HostTimerSupport) == 16 && sizeof(HostLog) == 8);

}  // namespace quillframe_clap::abi
