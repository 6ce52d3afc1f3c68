// capture_test_support.h — what the capture tests share: acting on a modal
// dialog of a given type once it is up, reading a file whole, decoding a GIF
// through giflib, and a local server for the upload and mail tests.
#pragma once
#include <QApplication>
#include <QImage>
#include <QTimer>

#include "core/tests/test_server_process.h"
#include "core/ui/tests/gif_decode.h"
#include "core/ui/tests/qt_test_support.h"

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


inline std::string ReadCaptureFile(const std::filesystem::path& path) {
    std::stringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
}

inline QImage DecodeCaptureGif(const std::string& path) { return DecodeGifFile(path); }

using TCaptureTestServer = TTestServerProcess;
