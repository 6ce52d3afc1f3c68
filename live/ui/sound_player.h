// sound_player.h — plays one sound file to its end. The alerts and the
// alert dialogs play the files of the sounds folder through it; the caller
// waits while the sound plays, as a fired alert should be heard before the
// program goes on. A missing or unplayable file plays nothing and reports
// nothing.
#pragma once
#include <functional>
#include <string>

void PlaySoundFile(const std::string& path);

// Told the path of every existing file the player is about to play, whether
// or not the machine has a device to play it on (the tests listen here).
// nullptr stops listening.
void SetSoundPlayListener(std::function<void(const std::string& path)> listener);
