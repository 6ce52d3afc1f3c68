// ftp_client.cpp — see ftp_client.h. One libcurl handle per client keeps the
// control connection open between calls; the current folder is kept here and
// every request names its full path from the log-in folder.
#include "shell/ftp_client.h"

#include <curl/curl.h>

#include <stdexcept>

// Lists folders and stores files over FTP through one reused libcurl handle. Prepare resets the
// handle and sets the common options, List or Store adds its own, and Perform runs the transfer
// and turns a failure into an exception. The current folder exists only as path_, which Url turns
// into each request's address, and a listing is what proves that a log-in or a new folder works.
// Connect has to come first, as Prepare throws without a handle.
bool IsSafeFtpText(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

namespace {

struct TCurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// libcurl may deliver a listing in several pieces, so each is appended. Returning any other count
// than the bytes received would make it abort the transfer.
size_t FtpCollect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

struct TFtpUpload {
    const std::string* data;
    size_t at = 0;
};
// Hands out the next slice and moves `at` past it: 40,000 bytes through a 16,384-byte buffer go as
// 16,384, 16,384 and 7,232, and a further call returns 0, the end of the data.
size_t FtpFeed(char* buffer, size_t size, size_t count, void* in) {
    auto* upload = static_cast<TFtpUpload*>(in);
    const size_t n = std::min(size * count, upload->data->size() - upload->at);
    upload->data->copy(buffer, n, upload->at);
    upload->at += n;
    return n;
}

class TCurlFtpClient final : public IFtpClient {
public:
    void Connect(const std::string& host, const std::string& user, const std::string& password) override {
        Disconnect();
        // Url puts the host into the address unescaped, so a slash, an at sign or a space here
        // would change how the address is split.
        if (host.empty() || !IsSafeFtpText(host) || host.find_first_of("/@ ") != std::string::npos)
            throw std::runtime_error("Invalid host name: " + host);
        curl_.reset(curl_easy_init());
        if (!curl_) throw std::runtime_error("Unable to start the FTP client");
        host_ = host;
        user_ = user;
        password_ = password;
        path_.clear();
        // The log-in is tried with a listing of the log-in folder.
        List();
        // Reached only when List did not throw, so a refused log-in leaves this false.
        connected_ = true;
    }
    void Disconnect() override {
        curl_.reset();
        connected_ = false;
        path_.clear();
    }
    bool Connected() const override { return connected_; }

    void ChangeDir(const std::string& folder) override {
        if (folder.empty()) return;
        if (!IsSafeFtpText(folder)) throw std::runtime_error("Invalid folder name");
        // With path_ "a/", "b" gives "a/b/" while "/b" gives "/b/". The closing slash lets Store
        // append a file name directly.
        std::string target = folder.front() == '/' ? folder : path_ + folder;
        if (!target.empty() && target.back() != '/') target += '/';
        const std::string before = path_;
        // List reads path_, so the new folder is set before the try and put back if the listing
        // fails.
        path_ = target;
        try {
            List();
        } catch (...) {
            path_ = before;
            throw;
        }
    }

    std::vector<std::string> List() override {
        std::string text;
        Prepare(Url(path_));
        // Asks for bare names, one per line, which the loop below relies on.
        curl_easy_setopt(curl_.get(), CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(curl_.get(), CURLOPT_WRITEFUNCTION, &FtpCollect);
        curl_easy_setopt(curl_.get(), CURLOPT_WRITEDATA, &text);
        Perform();
        std::vector<std::string> names;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string name = text.substr(at, end - at);
            if (!name.empty() && name.back() == '\r') name.pop_back();
            if (!name.empty() && name != "." && name != "..") names.push_back(name);
            // Without a final line break, end is the text's size, so this steps past it and ends
            // the loop.
            at = end + 1;
        }
        return names;
    }

    void Store(const std::string& name, const std::string& data) override {
        if (name.empty() || !IsSafeFtpText(name)) throw std::runtime_error("Invalid file name: " + name);
        TFtpUpload upload{&data};
        Prepare(Url(path_ + name));
        curl_easy_setopt(curl_.get(), CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl_.get(), CURLOPT_APPEND, 0L);
        curl_easy_setopt(curl_.get(), CURLOPT_READFUNCTION, &FtpFeed);
        // libcurl keeps only the pointer; `upload` and the caller's data must live until Perform
        // returns.
        curl_easy_setopt(curl_.get(), CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl_.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
        Perform();
    }

private:
    // "ftp://host/" and the path with each part escaped; "/%2F" starts an
    // absolute path.
    std::string Url(const std::string& path) const {
        std::string url = "ftp://" + host_ + "/";
        size_t at = 0;
        if (!path.empty() && path.front() == '/') {
            url += "%2F";
            at = 1;
        }
        while (at < path.size()) {
            size_t end = path.find('/', at);
            const bool folder = end != std::string::npos;
            if (!folder) end = path.size();
            // Escaping part by part keeps the separating slashes: "/data/x y" ends as
            // "%2Fdata/x%20y".
            const std::string part = path.substr(at, end - at);
            char* escaped = curl_easy_escape(curl_.get(), part.c_str(), static_cast<int>(part.size()));
            if (escaped) {
                url += escaped;
                curl_free(escaped);
            }
            if (folder) url += '/';
            at = end + 1;
        }
        return url;
    }

    void Prepare(const std::string& url) {
        if (!curl_) throw std::runtime_error("Not connected");
        CURL* c = curl_.get();
        // Clears options left by the previous request, such as the upload flag, but keeps the open
        // connection.
        curl_easy_reset(c);
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
        curl_easy_setopt(c, CURLOPT_USERNAME, user_.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password_.c_str());
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
        // Limits the whole request, transfer included.
        curl_easy_setopt(c, CURLOPT_TIMEOUT, 120L);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_);
        // An empty buffer makes Perform fall back to libcurl's general text instead of an earlier
        // request's message.
        error_[0] = 0;
    }

    void Perform() {
        const CURLcode rc = curl_easy_perform(curl_.get());
        if (rc != CURLE_OK) throw std::runtime_error(error_[0] ? std::string(error_) : curl_easy_strerror(rc));
    }

    std::unique_ptr<CURL, TCurlDeleter> curl_;
    std::string host_, user_, password_, path_;
    bool connected_ = false;
    char error_[CURL_ERROR_SIZE] = {};
};

}  // namespace

std::unique_ptr<IFtpClient> MakeCurlFtpClient() { return std::make_unique<TCurlFtpClient>(); }
