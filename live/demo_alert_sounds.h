// demo_alert_sounds.h — the alert sounds a new installation starts with: a
// few short tones written by this code as plain WAV files (16-bit PCM, mono),
// so that the alert dialogs have something to choose and play before the
// user adds sounds of their own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The bytes of a mono 16-bit PCM WAV file holding `samples` at `sample_rate`.
std::vector<uint8_t> PcmWavBytes(const std::vector<int16_t>& samples, uint32_t sample_rate);

// The names of the sounds WriteDemoAlertSounds writes, in the order the
// alert dialogs list them.
std::vector<std::string> DemoAlertSoundNames();

// Writes the sounds that are not in `sounds_folder` yet (a file of that name
// in any case is kept as it is, whatever it holds) and returns the paths
// written. Throws std::runtime_error "Cannot Create file " + path when one
// cannot be written; what was written before stays.
std::vector<std::string> WriteDemoAlertSounds(const std::string& sounds_folder);
