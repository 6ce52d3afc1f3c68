// sound_player.cpp — see sound_player.h.
#include "live/ui/sound_player.h"

#include <QEventLoop>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <filesystem>

namespace sound_player {
// Turns Qt's asynchronous sound effect into a blocking call. PlaySoundFile checks the path, tells
// the listener, then runs a local event loop until the effect stops, fails or ten seconds have
// passed. The listener sits in one function-local static that SetSoundPlayListener replaces.
std::function<void(const std::string&)>& Listener() {
    static std::function<void(const std::string&)> listener;
    return listener;
}
}  // namespace sound_player

void SetSoundPlayListener(std::function<void(const std::string& path)> listener) {
    sound_player::Listener() = std::move(listener);
}

void PlaySoundFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload makes a failed query count as "no such file" instead of throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
    if (sound_player::Listener()) sound_player::Listener()(path);
    // No device to play on: nothing to wait for.
    if (QMediaDevices::audioOutputs().isEmpty()) return;
    QSoundEffect effect;
    QEventLoop loop;
    // However the device behaves, the program does not wait for ever.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
        if (effect.status() == QSoundEffect::Ready) effect.play();
        if (effect.status() == QSoundEffect::Error) loop.quit();
    });
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
        if (!effect.isPlaying() && effect.status() == QSoundEffect::Ready) loop.quit();
    });
    effect.setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    // An error raised inside setSource calls quit before exec has begun, which would not end the
    // loop, so the status is read again.
    if (effect.status() == QSoundEffect::Error) return;
    if (effect.status() == QSoundEffect::Ready) effect.play();
    limit.start(10000);
    // User input stays queued while the sound plays.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
