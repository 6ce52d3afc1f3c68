// capture_test_support.h — what the capture tests share: acting on a modal
// dialog of a given type once it is up, reading a file whole, decoding a GIF
// through giflib, and a local server for the upload and mail tests.
#pragma once
#include <QApplication>
#include <QImage>
#include <QTimer>

#include "core/tests/test_server_process.h"
#include "core/ui/tests/gif_decode.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Runs `act` on the first modal window of type W to come up (checked every
// few milliseconds, for a few seconds at most; none when it never came).
template <class W>
void WhenCaptureFormShown(std::function<void(W*)> act, int tries = 600) {
    QTimer::singleShot(5, [act, tries] {
        auto* w = dynamic_cast<W*>(QApplication::activeModalWidget());
        if ((w && w->isVisible()) || tries <= 0) act(w);
        else WhenCaptureFormShown<W>(act, tries - 1);
    });
}

inline std::string ReadCaptureFile(const std::filesystem::path& path) {
    std::stringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
}

inline QImage DecodeCaptureGif(const std::string& path) { return DecodeGifFile(path); }

using TCaptureTestServer = TTestServerProcess;
