// Writes every clip of the game's sound library as a 16-bit stereo WAV file and prints, per
// clip, its duration, peak and RMS level, DC offset, loop seam, and a rough spectrum (energy
// per octave band relative to the whole clip) — enough to check levels and spot clipping,
// DC or aliasing without listening. Also prints how long synthesis took.
//
//   render_sounds OUT_DIR            write OUT_DIR/<clip>.wav and print the table
//   render_sounds OUT_DIR --play     also play each clip on the audio device (music: 12 s)
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/SoundLibrary.h"
#include "platform/audio/SdlMixerAudio.h"

namespace {

// Writes the lowest byte first, as WAV needs, whatever the byte order of the machine: 0x1234 in
// two bytes goes out as 34 12.
void PutLe(std::ofstream& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool WriteWav(const std::filesystem::path& path, const platform::AudioClip& clip) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  // The sample vector holds the values of all channels, so its size times two bytes is the whole
  // data chunk.
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
  const std::uint32_t channels = static_cast<std::uint32_t>(clip.channels);
  const std::uint32_t rate = static_cast<std::uint32_t>(clip.sampleRate);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: of the 44 header bytes, 36 remain, plus the
  // samples.
  PutLe(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, channels, 2);
  PutLe(out, rate, 4);
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
  PutLe(out, rate * channels * 2, 4);
  PutLe(out, channels * 2, 2);
  PutLe(out, 16, 2);
  out.write("data", 4);
  PutLe(out, dataBytes, 4);
  for (std::int16_t s : clip.samples) PutLe(out, static_cast<std::uint16_t>(s), 2);
  return static_cast<bool>(out);
}

// For amplitudes, so 0.5 gives about -6.02 dB. Zero has no logarithm and gets -999 instead.
double Db(double x) { return x > 0 ? 20.0 * std::log10(x) : -999.0; }

// In-place forward FFT. The length must be a power of two, which Analyse ensures by padding. The
// result is not scaled by the length, so only ratios of its values are used.
void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // Puts the values in bit-reversed order, with j counting in reverse from the top bit. For n = 8
  // this swaps 1 with 4 and 3 with 6; the i < j test keeps a pair from being swapped back.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Merges transforms of half the length into ones of length len, doubling until the whole array
  // is one transform.
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2.0 * M_PI / static_cast<double>(len);
    const std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (std::size_t k = 0; k < len / 2; ++k) {
        // Both values are copied before either slot is overwritten, since each output needs both.
        const auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

struct Analysis {
  // Linear, as fractions of full scale; main turns them into dB for the table.
  double peak = 0, rms = 0, dc = 0;
  double seamJump = 0, p99Step = 0;  // the last-to-first sample step vs. ordinary steps
  std::vector<double> bandsDb;       // < 63, 63-125, ..., 8k-16k, > 16k Hz
  double centroid = 0;
};

// Nine edges make ten bands. A frequency equal to an edge belongs to the band above it.
constexpr double kBandEdges[] = {63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

// Expects interleaved stereo: it reads two samples per frame without looking at the channel count.
Analysis Analyse(const platform::AudioClip& clip) {
  Analysis a;
  const std::size_t frames = clip.Frames();
  // An empty clip returns zeros and no bands, which also keeps the divisions and front() below
  // from running on nothing.
  if (frames == 0) return a;
  double sum2 = 0, sum = 0;
  std::vector<double> mono(frames);
  std::vector<double> steps;
  steps.reserve(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double l = clip.samples[2 * i] / 32768.0, r = clip.samples[2 * i + 1] / 32768.0;
    a.peak = std::max({a.peak, std::abs(l), std::abs(r)});
    sum2 += l * l + r * r;
    sum += l + r;
    // Steps and spectrum use this mix, so sound that is opposite in left and right cancels there
    // but still counts in peak and RMS.
    mono[i] = 0.5 * (l + r);
    if (i > 0) steps.push_back(std::abs(mono[i] - mono[i - 1]));
  }
  a.rms = std::sqrt(sum2 / (2.0 * static_cast<double>(frames)));
  a.dc = sum / (2.0 * static_cast<double>(frames));
  a.seamJump = std::abs(mono.front() - mono.back());
  std::sort(steps.begin(), steps.end());
  // The 99th percentile rather than the maximum, so a few sharp attacks do not hide a bad seam.
  // With 1000 steps it is index 990; a single frame has no steps and gives 0.
  a.p99Step = steps.empty() ? 0 : steps[steps.size() * 99 / 100];

  // Rounds up to a power of two for Fft, so 1000 frames become 1024 and the rest stays zero.
  std::size_t n = 1;
  while (n < frames) n <<= 1;
  std::vector<std::complex<double>> spec(n);
  for (std::size_t i = 0; i < frames; ++i) spec[i] = mono[i];
  Fft(spec);
  std::vector<double> bands(std::size(kBandEdges) + 1, 0.0);
  double total = 0, weighted = 0;
  // Bin 0 is the DC part, reported separately, and for real input the upper half only mirrors the
  // lower one.
  for (std::size_t k = 1; k < n / 2; ++k) {
    // At 44100 Hz and n = 65536, bin 100 is about 67.3 Hz and falls in the second band.
    const double hz = static_cast<double>(k) * clip.sampleRate / static_cast<double>(n);
    const double e = std::norm(spec[k]);
    std::size_t b = 0;
    while (b < std::size(kBandEdges) && hz >= kBandEdges[b]) ++b;
    bands[b] += e;
    total += e;
    weighted += e * hz;
  }
  // These are energies, so the factor is 10: a band with half the total shows about -3 dB. Silent
  // bands show -99.
  for (double e : bands) a.bandsDb.push_back(total > 0 && e > 0 ? 10.0 * std::log10(e / total) : -99.0);
  a.centroid = total > 0 ? weighted / total : 0;
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: render_sounds OUT_DIR [--play]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const bool play = argc > 2 && std::string(argv[2]) == "--play";
  std::error_code ec;
  // With an error code this does not throw; if the folder cannot be made, the writes below fail
  // and are counted.
  std::filesystem::create_directories(dir, ec);

  const game::SoundLibrary library;
  std::printf("synthesis: %.1f ms for %zu clips; the music's largest work buffer %.0f KB\n\n",
              library.SynthesisMilliseconds(), library.All().size(),
              static_cast<double>(game::MusicScore().LargestWorkBuffer()) / 1024.0);
  std::printf("%-12s %7s %8s %8s %9s %9s %8s  %s\n", "clip", "seconds", "peak dB", "rms dB", "dc dB", "seam/p99",
              "centroid", "octave bands dB rel. total: <63 125 250 500 1k 2k 4k 8k 16k >16k");
  int failures = 0;
  for (const platform::AudioClip* clip : library.All()) {
    const auto path = dir / (clip->name + ".wav");
    // A failed write does not stop the run: the clip is still analysed and the exit status becomes
    // 1.
    if (!WriteWav(path, *clip)) {
      std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
      ++failures;
    }
    const Analysis a = Analyse(*clip);
    // A seam ratio of 1 means the loop point steps as far as the 99th percentile step; 0.02
    // against 0.01 prints 2.00. A p99 of zero prints 0 rather than dividing.
    std::printf("%-12s %7.3f %8.2f %8.2f %9.1f %9.2f %7.0fHz ", clip->name.c_str(), clip->Seconds(), Db(a.peak),
                Db(a.rms), Db(std::abs(a.dc)), a.p99Step > 0 ? a.seamJump / a.p99Step : 0.0, a.centroid);
    for (double b : a.bandsDb) std::printf(" %5.1f", b);
    std::printf("\n");
  }

  if (play) {
    platform::SdlMixerAudioDevice device;
    for (const platform::AudioClip* clip : library.All()) {
      // The music is recognised by address, so All() and Music() must refer to the same clip
      // object.
      const bool music = clip == &library.Music();
      std::printf("playing %s\n", clip->name.c_str());
      // Shows the name before the long wait, even when the output is buffered.
      std::fflush(stdout);
      if (music) {
        device.PlayMusic(*clip, true);
      } else {
        device.PlayOneShot(*clip, 1.0f);
      }
      // The wait gives each clip time to sound before the next starts: a 1.5 s effect gets 1900
      // ms.
      SDL_Delay(static_cast<Uint32>(music ? 12000 : clip->Seconds() * 1000 + 400));
    }
    device.StopMusic();
  }
  return failures == 0 ? 0 : 1;
}
