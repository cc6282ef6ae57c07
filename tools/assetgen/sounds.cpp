// Sounds and particle definitions of the pack: short synthesised WAV files and property lists.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/tables/ScreenAssets.h"
#include "tools/assetgen/pack.h"

namespace assetgen {

namespace {

// The game names its sounds ".mp3"; the pack holds each as a WAV file under the same stem, which
// the engine finds in its place.
std::string packedSound(const char* name) {
    // The cut is at the last dot, so "a.b.mp3" becomes "a.b.wav". With no dot rfind answers npos,
    // substr then takes the whole name and ".wav" is simply added.
    const std::string s = name;
    return s.substr(0, s.rfind('.')) + ".wav";
}

// Samples per second for every sound here. Times become indices by multiplying with it, and
// partials must stay below half of it, 11025 Hz, or they fold back as wrong pitches.
constexpr int kRate = 22050;
constexpr float kPi = 3.14159265358979f;

using Samples = std::vector<float>;

// Builds the whole file in memory: a 44-byte header, then two bytes a sample. Numbers go out byte
// by byte, lowest first, as WAV requires, so the result does not depend on the byte order of the
// machine running the tool.
std::string wav(const Samples& s) {
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 255));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 255));
        out.push_back(static_cast<char>(v >> 8));
    };
    // Two bytes for each mono sample. Both size fields of the header come from this, so it must
    // match what the loop at the end writes.
    const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's head make 36, and the samples come on top.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    // Bytes per second, then below it bytes per sample frame and bits per sample. These follow
    // from 16-bit mono and must change together with the channel count or the sample width.
    u32(kRate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(dataBytes);
    for (float v : s) {
        // Mixed voices may add up to more than 1. Clamping first keeps the scaled value within
        // -32000 to 32000, which fits int16_t; without it a loud peak would wrap round to the
        // opposite sign.
        const float c = v > 1 ? 1 : (v < -1 ? -1 : v);
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32000))));
    }
    return out;
}

// The length is cut down to whole samples: 0.09 s gives 1984, from 1984.5. The buffer fixes how
// long a sound is, because tone and click mix into it and never make it longer.
Samples silence(float seconds) {
    return Samples(static_cast<size_t>(seconds * kRate), 0.0f);
}

// Adds a tone with a quick attack and an exponential decay.
void tone(Samples& s, float start, float length, float freq, float gain, float decay = 6,
          float freqEnd = -1) {
    // Start and length in samples. The start must not be negative, as the loop checks only the far
    // end of the buffer.
    const int a = static_cast<int>(start * kRate), n = static_cast<int>(length * kRate);
    // A negative end frequency, the default, means a steady pitch; otherwise the pitch glides in a
    // straight line from freq towards freqEnd over the length.
    if (freqEnd < 0) freqEnd = freq;
    float phase = 0;
    for (int i = 0; i < n && a + i < static_cast<int>(s.size()); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float f = freq + (freqEnd - freq) * (static_cast<float>(i) / n);
        // The phase is summed step by step rather than computed as frequency times time, so a
        // changing pitch bends the wave smoothly instead of making it jump.
        phase += 2 * kPi * f / kRate;
        // Three factors shape the loudness: a rise over the first 5 ms (t * 200 reaches 1 at 0.005
        // s), the exponential decay, and a fade over the last 200 samples, about 9 ms. The rise
        // and the fade keep the tone from starting or stopping with a click.
        const float env =
            std::min(1.0f, t * 200) * std::exp(-decay * t) * std::min(1.0f, (n - i) / 200.0f);
        // Adds to what is there, so overlapping tones mix and the order of calls hardly matters.
        // The octave at 0.3 makes the sound less bare than a pure sine, and lets the peak go a
        // little above gain.
        s[a + i] += gain * env * (std::sin(phase) + 0.3f * std::sin(2 * phase));
    }
}

// Deterministic noise burst (a typewriter key).
void click(Samples& s, float start, float gain, uint32_t seed) {
    // The generator below would stay at zero for good if it started there; adding 1 makes seed 0
    // start from 1. The multiplication, which wraps, spreads neighbouring seeds such as 1 and 2
    // far apart.
    uint32_t x = seed * 2654435761u + 1;
    // A burst lasts 551 samples, 25 ms.
    const int a = static_cast<int>(start * kRate), n = kRate / 40;
    float lp = 0;
    for (int i = 0; i < n && a + i < static_cast<int>(s.size()); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The upper 24 bits divided by 2^23 give 0 to just under 2, so the noise lies from -1 to
        // just under 1. A float holds 24 bits exactly.
        const float noise = (x >> 8) / 8388608.0f - 1;
        // A simple low-pass filter: each sample moves halfway to the new noise value, which dulls
        // the hiss.
        lp += 0.5f * (noise - lp);
        // The burst fades with a time constant of 6 ms, about 132 samples, so at its end some 1.5%
        // of the strength is left and the cut is not heard.
        s[a + i] += gain * lp * std::exp(-i / (kRate * 0.006f));
    }
}

// Eight bars of 2 s fill the buffer, 352800 samples. Bass, chord and melody gains add up to 0.16 +
// 3 * 0.05 + 0.09 = 0.4, or at most 0.52 with the octave partial of each tone, so the mix stays
// clear of the clamp in wav.
Samples music() {
    // A slow minor-key loop: bass, chords and a short melody, 16 bars of 2 s... kept to 16 s.
    const float bar = 2.0f;
    Samples s = silence(8 * bar);
    const float roots[8] = {110.0f, 87.31f, 130.81f, 98.0f, 110.0f, 87.31f, 98.0f, 82.41f};
    // Frequency ratios of the chord's third: 1.1892 is three semitones (minor), 1.2599 is four
    // (major). Each entry belongs to the root at the same index, so the two tables must be changed
    // together.
    const float thirds[8] = {1.1892f, 1.2599f, 1.2599f, 1.2599f,
                             1.1892f, 1.2599f, 1.2599f, 1.2599f};
    for (int b = 0; b < 8; ++b) {
        const float t = b * bar;
        // Four bass notes a bar, each 0.48 s long in a 0.5 s beat, which leaves 20 ms between them
        // so that repeated notes are heard apart.
        for (int beat = 0; beat < 4; ++beat)
            tone(s, t + beat * 0.5f, 0.48f, roots[b], 0.16f, 4);
        // The chord lies an octave above the bass: root, third and fifth. In bar 0, with root 110
        // Hz, that is 220, about 261.6 and 330 Hz.
        for (float k : {2.0f, 2.0f * thirds[b], 3.0f})
            tone(s, t, bar, roots[b] * k, 0.05f, 1.2f);
    }
    const float melody[16] = {440, 523.25f, 493.88f, 440,     392,     440, 349.23f, 329.63f,
                              440, 523.25f, 587.33f, 523.25f, 493.88f, 440, 392,     329.63f};
    // One note a second, two to each bar; 16 notes end with the eighth bar.
    for (int i = 0; i < 16; ++i)
        tone(s, i * 1.0f, 0.9f, melody[i], 0.09f, 3);
    return s;
}

Samples siren() {
    // Two full rises and falls; the loop joins where it starts.
    Samples s = silence(4.0f);
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Swings between 550 and 1150 Hz once every 2 s. The swing averages out to 850 Hz, so 4 s
        // hold 3400 whole cycles and the phase ends, rounding aside, where it began. A new length
        // or centre pitch must keep that product whole, and the length a multiple of 2 s, or the
        // loop will click.
        const float f = 850 + 300 * std::sin(2 * kPi * t / 2.0f);
        phase += 2 * kPi * f / kRate;
        s[i] = 0.35f * (std::sin(phase) + 0.25f * std::sin(3 * phase));
    }
    return s;
}

// Key times come from a generator with a fixed start value, so each run of the tool gives the same
// bytes. That value must not be zero, or the generator would only yield zeros.
Samples typing() {
    Samples s = silence(11.0f);
    uint32_t x = 12345;
    float t = 0.05f;
    int n = 0;
    // The last key starts before 10.6 s and dies within 25 ms, which leaves a short pause before
    // the bell at 10.7 s.
    while (t < 10.6f) {
        // The running count is the seed, so each key has its own noise.
        click(s, t, 0.5f, static_cast<uint32_t>(n++));
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The gap to the next key is 70 to 169 ms.
        t += 0.07f + (x % 100) / 1000.0f;
        // n already counts the key just struck, so the first longer pause follows the 37th key.
        if (n % 37 == 0) t += 0.25f;  // end of a line
    }
    tone(s, 10.7f, 0.3f, 1760, 0.2f, 10);  // the bell at the end of the page
    return s;
}

// One property list: its file name and its entries. Values are kept as text and reach the file
// exactly as typed, and the vector keeps them in the order they are listed.
struct ParticleFile {
    const char* name;
    std::vector<std::pair<const char*, std::string>> keys;
};

// Nothing is escaped, so keys and values must not hold characters special to XML, such as "&" or
// "<".
std::string plist(const ParticleFile& f) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [k, v] : f.keys) {
        x += "    <key>" + std::string(k) + "</key>";
        // The value's text picks its type: "true" becomes <true/>, and everything else is written
        // as a number, so "12" becomes <real>12</real>. A value that is neither needs a branch of
        // its own here.
        if (v == "true" || v == "false")
            x += "<" + v + "/>";
        else
            x += "<real>" + v + "</real>";
        x += "\n";
    }
    x += "</dict>\n</plist>\n";
    return x;
}

// Entries list only the keys they set; plist writes no default for the rest. Numbers that belong
// together should be tuned together: the found burst emits 400 a second for 0.15 s, which is its
// maximum of 60, and the hint emits 60 a second living up to 1.5 s, which is its maximum of 90.
std::vector<ParticleFile> particleFiles() {
    return {
        {asset_names::scene_effects::kLightDot,  // motes of dust drifting in the lamp light
         {{"maxParticles", "40"},
          {"duration", "-1"},
          {"particleLifespan", "4"},
          {"particleLifespanVariance", "1.5"},
          {"speed", "12"},
          {"speedVariance", "8"},
          {"angle", "90"},
          {"angleVariance", "180"},
          {"sourcePositionVariancex", "260"},
          {"sourcePositionVariancey", "140"},
          {"startParticleSize", "6"},
          {"startParticleSizeVariance", "4"},
          {"finishParticleSize", "3"},
          {"startColorRed", "1"},
          {"startColorGreen", "0.96"},
          {"startColorBlue", "0.8"},
          {"startColorAlpha", "0.7"},
          {"finishColorRed", "1"},
          {"finishColorGreen", "0.9"},
          {"finishColorBlue", "0.7"},
          {"finishColorAlpha", "0"},
          {"blendAdditive", "true"}}},
        {asset_names::scene_effects::kYellowLight,  // a warm glow that breathes
         {{"maxParticles", "12"},
          {"duration", "-1"},
          {"particleLifespan", "2.5"},
          {"particleLifespanVariance", "0.8"},
          {"speed", "6"},
          {"angleVariance", "180"},
          {"sourcePositionVariancex", "30"},
          {"sourcePositionVariancey", "30"},
          {"startParticleSize", "120"},
          {"startParticleSizeVariance", "40"},
          {"finishParticleSize", "180"},
          {"startColorRed", "1"},
          {"startColorGreen", "0.85"},
          {"startColorBlue", "0.35"},
          {"startColorAlpha", "0.25"},
          {"finishColorRed", "1"},
          {"finishColorGreen", "0.8"},
          {"finishColorBlue", "0.3"},
          {"finishColorAlpha", "0"},
          {"blendAdditive", "true"}}},
        {asset_names::scene_effects::kLeaf,  // leaves falling from the tree
         {{"maxParticles", "18"},
          {"duration", "-1"},
          {"particleLifespan", "7"},
          {"particleLifespanVariance", "2"},
          {"speed", "40"},
          {"speedVariance", "15"},
          {"angle", "230"},
          {"angleVariance", "25"},
          {"gravityx", "-6"},
          {"gravityy", "-12"},
          {"sourcePositionVariancex", "90"},
          {"sourcePositionVariancey", "30"},
          {"startParticleSize", "14"},
          {"startParticleSizeVariance", "5"},
          {"startColorRed", "0.85"},
          {"startColorGreen", "0.55"},
          {"startColorBlue", "0.15"},
          {"startColorAlpha", "1"},
          {"startColorVarianceRed", "0.1"},
          {"startColorVarianceGreen", "0.2"},
          {"finishColorRed", "0.6"},
          {"finishColorGreen", "0.35"},
          {"finishColorBlue", "0.1"},
          {"finishColorAlpha", "0"},
          {"rotationEnd", "360"},
          {"rotationEndVariance", "180"}}},
        {asset_names::scene_effects::kFullLeaf,  // leaves blowing over the whole scene
         {{"maxParticles", "45"},
          {"duration", "-1"},
          {"particleLifespan", "9"},
          {"particleLifespanVariance", "2"},
          {"speed", "70"},
          {"speedVariance", "25"},
          {"angle", "215"},
          {"angleVariance", "20"},
          {"gravityy", "-10"},
          {"sourcePositionVariancex", "200"},
          {"sourcePositionVariancey", "60"},
          {"startParticleSize", "13"},
          {"startParticleSizeVariance", "5"},
          {"startColorRed", "0.9"},
          {"startColorGreen", "0.5"},
          {"startColorBlue", "0.12"},
          {"startColorAlpha", "1"},
          {"startColorVarianceGreen", "0.25"},
          {"finishColorRed", "0.55"},
          {"finishColorGreen", "0.3"},
          {"finishColorBlue", "0.1"},
          {"finishColorAlpha", "0"},
          {"rotationEnd", "540"},
          {"rotationEndVariance", "180"}}},
        {asset_names::scene_effects::kFlower,  // petals rising from the flower bed
         {{"maxParticles", "24"},
          {"duration", "-1"},
          {"particleLifespan", "4"},
          {"particleLifespanVariance", "1"},
          {"speed", "25"},
          {"speedVariance", "10"},
          {"angle", "70"},
          {"angleVariance", "30"},
          {"gravityx", "8"},
          {"sourcePositionVariancex", "90"},
          {"sourcePositionVariancey", "20"},
          {"startParticleSize", "10"},
          {"startParticleSizeVariance", "4"},
          {"startColorRed", "0.95"},
          {"startColorGreen", "0.45"},
          {"startColorBlue", "0.75"},
          {"startColorAlpha", "1"},
          {"startColorVarianceGreen", "0.3"},
          {"startColorVarianceBlue", "0.2"},
          {"finishColorRed", "1"},
          {"finishColorGreen", "0.9"},
          {"finishColorBlue", "0.4"},
          {"finishColorAlpha", "0"}}},
        {asset_names::scene_effects::kSkySmoke,  // smoke curling up from the chimney
         {{"maxParticles", "30"},
          {"duration", "-1"},
          {"particleLifespan", "5"},
          {"particleLifespanVariance", "1"},
          {"speed", "30"},
          {"speedVariance", "8"},
          {"angle", "95"},
          {"angleVariance", "10"},
          {"gravityx", "10"},
          {"sourcePositionVariancex", "10"},
          {"sourcePositionVariancey", "4"},
          {"startParticleSize", "30"},
          {"startParticleSizeVariance", "10"},
          {"finishParticleSize", "110"},
          {"startColorRed", "0.75"},
          {"startColorGreen", "0.75"},
          {"startColorBlue", "0.78"},
          {"startColorAlpha", "0.6"},
          {"finishColorRed", "0.55"},
          {"finishColorGreen", "0.56"},
          {"finishColorBlue", "0.6"},
          {"finishColorAlpha", "0"}}},
        {asset_names::scene_effects::kSnow,  // snow falling over the whole screen
         {{"maxParticles", "160"},
          {"duration", "-1"},
          {"particleLifespan", "9"},
          {"particleLifespanVariance", "2"},
          {"speed", "60"},
          {"speedVariance", "20"},
          {"angle", "265"},
          {"angleVariance", "10"},
          {"sourcePositionVariancex", "560"},
          {"sourcePositionVariancey", "20"},
          {"startParticleSize", "8"},
          {"startParticleSizeVariance", "4"},
          {"startColorRed", "1"},
          {"startColorGreen", "1"},
          {"startColorBlue", "1"},
          {"startColorAlpha", "0.9"},
          {"finishColorRed", "1"},
          {"finishColorGreen", "1"},
          {"finishColorBlue", "1"},
          {"finishColorAlpha", "0.2"}}},
        {asset_names::level::kObjectFoundEffect,  // a short golden burst where an object was found
         {{"maxParticles", "60"},
          {"duration", "0.15"},
          {"emissionRate", "400"},
          {"particleLifespan", "0.6"},
          {"particleLifespanVariance", "0.2"},
          {"speed", "220"},
          {"speedVariance", "80"},
          {"angle", "90"},
          {"angleVariance", "180"},
          {"gravityy", "-200"},
          {"startParticleSize", "14"},
          {"startParticleSizeVariance", "6"},
          {"finishParticleSize", "2"},
          {"startColorRed", "1"},
          {"startColorGreen", "0.85"},
          {"startColorBlue", "0.3"},
          {"startColorAlpha", "1"},
          {"finishColorRed", "1"},
          {"finishColorGreen", "0.5"},
          {"finishColorBlue", "0.1"},
          {"finishColorAlpha", "0"},
          {"blendAdditive", "true"}}},
        {asset_names::level::kHintEffect,  // a ring of sparkles marking an object for a few seconds
         {{"maxParticles", "90"},
          {"duration", "3"},
          {"emissionRate", "60"},
          {"particleLifespan", "1.2"},
          {"particleLifespanVariance", "0.3"},
          {"speed", "55"},
          {"speedVariance", "10"},
          {"angle", "90"},
          {"angleVariance", "180"},
          {"sourcePositionVariancex", "24"},
          {"sourcePositionVariancey", "24"},
          {"startParticleSize", "36"},
          {"startParticleSizeVariance", "8"},
          {"finishParticleSize", "10"},
          {"startColorRed", "0.45"},
          {"startColorGreen", "1"},
          {"startColorBlue", "0.6"},
          {"startColorAlpha", "1"},
          {"finishColorRed", "0.9"},
          {"finishColorGreen", "1"},
          {"finishColorBlue", "0.5"},
          {"finishColorAlpha", "0"},
          {"blendAdditive", "true"}}},
    };
}

}  // namespace

// Only queues the work; the sounds are computed when a job runs. The jobs capture nothing and
// share no samples, so none depends on another having run. The five short effects share one job,
// while the typing, the siren and the music have one each.
void addSoundJobs(std::vector<Job>& jobs) {
    jobs.push_back([](Output& out) {
        Samples tap = silence(0.09f);
        tone(tap, 0, 0.09f, 1400, 0.6f, 45);
        out.bytes(packedSound(asset_names::sounds::kButton), wav(tap));
        // Two notes a fifth apart. The second enters at 0.1 s, when the first has decayed to about
        // 0.15, so together they stay below the clamp.
        Samples find = silence(0.5f);
        tone(find, 0, 0.25f, 784, 0.4f, 10);
        tone(find, 0.1f, 0.4f, 1175, 0.4f, 8);
        out.bytes(packedSound(asset_names::level::kCorrectObjectSound), wav(find));
        Samples hint = silence(0.8f);
        // Each note is 1.26 times the one before, close to a major third, so the fourth is an
        // octave above the first. Up to four sound at once, and the last ends at 0.71 s, inside
        // the buffer.
        for (int i = 0; i < 5; ++i)
            tone(hint, i * 0.09f, 0.35f, 1046.5f * std::pow(1.26f, static_cast<float>(i)), 0.25f,
                 9);
        out.bytes(packedSound(asset_names::level::kHintSound), wav(hint));
        Samples over = silence(1.6f);
        const float down[4] = {392, 349.23f, 311.13f, 261.63f};
        // Each of the first three notes runs 20 ms into the next, leaving no gap. The last is
        // longer and decays more slowly, so the phrase comes to rest on it.
        for (int i = 0; i < 4; ++i)
            tone(over, i * 0.3f, i == 3 ? 0.9f : 0.32f, down[i], 0.4f, i == 3 ? 2 : 5);
        out.bytes(packedSound(asset_names::level::kGameOverSound), wav(over));
        Samples done = silence(1.8f);
        const float up[5] = {523.25f, 659.25f, 783.99f, 1046.5f, 1318.5f};
        // Notes start every 0.14 s and overlap; the last starts at 0.56 s and rings for 1 s,
        // ending before the buffer does.
        for (int i = 0; i < 5; ++i)
            tone(done, i * 0.14f, i == 4 ? 1.0f : 0.3f, up[i], 0.35f, i == 4 ? 2.5f : 6);
        out.bytes(packedSound(asset_names::level::kLevelCompleteSound), wav(done));
    });
    jobs.push_back(
        [](Output& out) { out.bytes(packedSound(asset_names::messages::kTyping), wav(typing())); });
    jobs.push_back(
        [](Output& out) { out.bytes(packedSound(asset_names::loading::kSiren), wav(siren())); });
    jobs.push_back(
        [](Output& out) { out.bytes(packedSound(asset_names::sounds::kMusic), wav(music())); });
}

void addParticleJobs(std::vector<Job>& jobs) {
    jobs.push_back([](Output& out) {
        // The names are used as they stand, without the change of extension that sounds get.
        for (const auto& f : particleFiles())
            out.bytes(f.name, plist(f));
    });
}

}  // namespace assetgen
