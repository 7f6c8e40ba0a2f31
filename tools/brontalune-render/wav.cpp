/*
 * Writes a stereo 32-bit float WAV file as it is produced. open writes the whole header at once,
 * sized from the frame count given up front. Each write call then appends interleaved
 * little-endian samples, and close flushes and reports any error. The header is never revised, so
 * the frames written must add up to the count passed to open for the file to agree with itself.
 */
#include "wav.h"

#include <array>
#include <cstring>

namespace brontalune_render {
namespace {

constexpr std::uint16_t kFloatFormat = 3;
constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBytesPerSample = 4;

// Emits bytes low byte first, as RIFF requires, whatever the host's byte order.
void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool WavWriter::open(const std::string& path, std::uint32_t sample_rate, std::uint64_t frames) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  // Size of the data chunk: for 48000 frames that is 48000 × 2 channels × 4 bytes = 384000, giving
  // a RIFF size of 384048.
  const auto data = static_cast<std::uint32_t>(frames * kChannels * kBytesPerSample);
  std::string h;
  h += "RIFF";
  put32(h, 4 + (8 + 16) + (8 + 4) + (8 + data));
  h += "WAVEfmt ";
  put32(h, 16);
  put16(h, kFloatFormat);
  put16(h, kChannels);
  put32(h, sample_rate);
  put32(h, sample_rate * kChannels * kBytesPerSample);
  put16(h, kChannels * kBytesPerSample);
  put16(h, 8 * kBytesPerSample);
  // Formats other than integer PCM carry the frame count in a fact chunk.
  h += "fact";
  put32(h, 4);
  put32(h, static_cast<std::uint32_t>(frames));
  h += "data";
  put32(h, data);
  return std::fwrite(h.data(), 1, h.size(), file_) == h.size();
}

bool WavWriter::write(std::span<const float> left, std::span<const float> right) {
  // 2048 bytes hold exactly 256 frames of 8 bytes, so used reaches buf.size() exactly and the
  // buffer never overruns. For 300 frames, 2048 bytes go out after frame 256 and 352 bytes at the
  // end.
  std::array<unsigned char, 8 * 256> buf;
  std::size_t used = 0;
  for (std::size_t i = 0; i < left.size(); ++i) {
    // Reads right[i] for every index of left, so right must be at least as long as left.
    for (float x : {left[i], right[i]}) {
      std::uint32_t u;
      // memcpy takes the float's bit pattern without breaking aliasing rules.
      std::memcpy(&u, &x, 4);
      for (int b = 0; b < 4; ++b) buf[used++] = static_cast<unsigned char>((u >> (8 * b)) & 0xFF);
    }
    if (used == buf.size()) {
      if (std::fwrite(buf.data(), 1, used, file_) != used) return false;
      used = 0;
    }
  }
  return std::fwrite(buf.data(), 1, used, file_) == used;
}

bool WavWriter::close() {
  if (file_ == nullptr) return true;
  // Flushing before fclose lets buffered write errors show; ferror also catches earlier failed
  // writes.
  const bool ok = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok && closed;
}

WavWriter::~WavWriter() {
  // Errors here go unreported; call close to learn of them.
  if (file_ != nullptr) std::fclose(file_);
}

}  // namespace brontalune_render
