// demo_alert_sounds.cpp — see demo_alert_sounds.h.
#include "live/demo_alert_sounds.h"

#include "platform/file_lookup.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>

namespace demo_alert_sounds {

// Synthesizes short tones and stores them as WAV files. Each row of kSounds pairs a file name with
// a function that makes its samples through Tune; PcmWavBytes puts the header before them, and
// WriteDemoAlertSounds does this only for names the folder lacks. The rate here serves both the
// synthesis and the header, which must agree or the tones would play at another pitch and length.
constexpr uint32_t kSampleRate = 22050;

// One note: a sine at `hz` for `seconds`, `decay` per second (0: held), with
// a few milliseconds of rise and fall so that it starts and stops without a
// click.
struct TNote {
    double hz, seconds, decay;
};

void AppendNote(std::vector<int16_t>& out, const TNote& n) {
    const int count = static_cast<int>(n.seconds * kSampleRate);
    // 0.005 s gives 110 samples; the minimum of 1 keeps the divisions below from dividing by zero.
    const int edge = std::max(1, static_cast<int>(0.005 * kSampleRate));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The smallest of the three wins: full level, the rise or the fall. The first and last
        // samples are therefore 0, and sample 55 of a longer note is at half level.
        const double ramp = std::min({1.0, static_cast<double>(i) / edge, static_cast<double>(count - 1 - i) / edge});
        // The peak of 0.6 keeps samples within about 19,660 either way, so the cast to 16 bits
        // cannot overflow. A decay of 7 over 0.5 s fades to about 3 percent.
        const double level = 0.6 * ramp * std::exp(-n.decay * t);
        out.push_back(static_cast<int16_t>(std::lround(level * 32767.0 * std::sin(2 * std::numbers::pi * n.hz * t))));
    }
}

// The length is cut to whole samples: 0.01 s gives 220. It must not be negative, as the count is
// unsigned.
void AppendSilence(std::vector<int16_t>& out, double seconds) {
    out.insert(out.end(), static_cast<size_t>(seconds * kSampleRate), 0);
}

std::vector<int16_t> Tune(std::initializer_list<TNote> notes, double gap) {
    std::vector<int16_t> samples;
    for (const TNote& n : notes) {
        if (!samples.empty()) AppendSilence(samples, gap);
        AppendNote(samples, n);
    }
    return samples;
}

// A plain function pointer is enough because the lambdas capture nothing; samples are computed
// only when a file is to be written.
struct TSound {
    const char* name;
    std::vector<int16_t> (*make)();
};

const TSound kSounds[] = {
    {"Alarm.wav", [] { return Tune({{950, 0.12, 0}, {750, 0.12, 0}, {950, 0.12, 0}, {750, 0.12, 0}}, 0.02); }},
    {"Beep.wav", [] { return Tune({{880, 0.25, 0}}, 0); }},
    {"Chime.wav", [] { return Tune({{660, 0.18, 6}, {880, 0.18, 6}, {1320, 0.35, 5}}, 0.01); }},
    {"Ding.wav", [] { return Tune({{1200, 0.5, 7}}, 0); }},
};

// Low byte first, as WAV requires on any machine: 22050 (0x5622) becomes 22 56. Bits above the low
// 16 are dropped.
void PutU16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

// The array of five admits only four-letter literals; their closing zero is not written.
void PutTag(std::vector<uint8_t>& b, const char (&tag)[5]) { b.insert(b.end(), tag, tag + 4); }

}  // namespace demo_alert_sounds

std::vector<uint8_t> PcmWavBytes(const std::vector<int16_t>& samples, uint32_t sample_rate) {
    using namespace demo_alert_sounds;
    const uint32_t data_size = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> b;
    b.reserve(44 + data_size);
    PutTag(b, "RIFF");
    // The size counts what follows this field: 36 header bytes and the data. Beep.wav has 5,512
    // samples, so 11,024 data bytes, 11,060 here and 11,068 in the file.
    PutU32(b, 36 + data_size);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    PutU32(b, 16);               // the format chunk's size
    PutU16(b, 1);                // PCM
    PutU16(b, 1);                // one channel
    PutU32(b, sample_rate);
    PutU32(b, sample_rate * 2);  // bytes a second
    PutU16(b, 2);                // bytes a frame
    PutU16(b, 16);               // bits a sample
    PutTag(b, "data");
    PutU32(b, data_size);
    // The cast keeps the bit pattern of negative samples: -2 is written as FE FF.
    for (int16_t s : samples) PutU16(b, static_cast<uint16_t>(s));
    return b;
}

std::vector<std::string> DemoAlertSoundNames() {
    std::vector<std::string> names;
    for (const auto& s : demo_alert_sounds::kSounds) names.emplace_back(s.name);
    return names;
}

std::vector<std::string> WriteDemoAlertSounds(const std::string& sounds_folder) {
    namespace fs = std::filesystem;
    using namespace demo_alert_sounds;
    const fs::path folder = platform::ResolvePathNoCase(platform::NativeSeparators(sounds_folder));
    std::error_code ec;
    // A failure here is not reported at once; it shows when a file in the folder cannot be opened,
    // and that error names the path.
    fs::create_directories(folder, ec);
    std::vector<std::string> written;
    for (const TSound& s : kSounds) {
        if (platform::FindInFolderNoCase(folder, s.name)) continue;
        const fs::path path = folder / s.name;
        const std::vector<uint8_t> bytes = PcmWavBytes(s.make(), kSampleRate);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test, because buffered bytes may reach the disk only now and a full
        // disk would otherwise go unnoticed.
        out.close();
        if (!out) {
            fs::remove(path, ec);   // no half-written sound is kept as the user's
            throw std::runtime_error("Cannot Create file " + path.string());
        }
        written.push_back(path.string());
    }
    return written;
}
