// capture_test_support.h — what the capture tests share: acting on a modal
// dialog of a given type once it is up, reading a file whole, decoding a GIF
// through giflib, and a local server for the upload and mail tests (a Python
// script of Debian's packages run as a child process on 127.0.0.1, which
// writes its port to a file once it listens and stops when its standard
// input closes).
#pragma once
#include <QApplication>
#include <QImage>
#include <QTimer>

#include <gif_lib.h>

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

// The picture of a GIF file as giflib decodes it, in 32-bit RGB.
inline QImage DecodeCaptureGif(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return {};
    QImage out;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        const SavedImage& image = gif->SavedImages[0];
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        out = QImage(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
        for (int y = 0; y < gif->SHeight; ++y)
            for (int x = 0; x < gif->SWidth; ++x) {
                const GifColorType c = map->Colors[image.RasterBits[y * gif->SWidth + x]];
                out.setPixel(x, y, qRgb(c.Red, c.Green, c.Blue));
            }
    }
    DGifCloseFile(gif, &error);
    return out;
}

class TCaptureTestServer {
public:
    // Runs /usr/bin/python3 `script` with `args` and "--port-file <dir>/port".
    TCaptureTestServer(const std::string& script, std::vector<std::string> args, const std::filesystem::path& dir) {
        const std::filesystem::path port_file = dir / "port";
        std::vector<std::string> all{"/usr/bin/python3", script};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back("--port-file");
        all.push_back(port_file.string());
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        input_ = fds[1];
        if (rc != 0) {
            pid_ = 0;
            return;
        }
        for (int i = 0; i < 200 && !std::filesystem::exists(port_file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(port_file);
        in >> port_;
    }
    ~TCaptureTestServer() {
        if (input_ >= 0) close(input_);
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    TCaptureTestServer(const TCaptureTestServer&) = delete;
    TCaptureTestServer& operator=(const TCaptureTestServer&) = delete;

    int Port() const { return port_; }

    // Whether Debian's python3 has the module the server needs.
    static bool HasModule(const std::string& module) {
        return std::system(("/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1").c_str()) == 0;
    }

private:
    pid_t pid_ = 0;
    int input_ = -1;
    int port_ = 0;
};
