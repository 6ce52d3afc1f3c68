// alert_email.cpp — see alert_email.h.
#include "live/alert_email.h"

#include "core/folders.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "platform/file_lookup.h"
#include "platform/private_profile.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cctype>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFtpSection = "FTP";

std::string IniPathOrMain(const std::string& ini_path) { return ini_path.empty() ? GetMainIniPath() : ini_path; }

// Header values never carry a line break, so no text can add a header or
// start the body early.
std::string HeaderValue(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> SplitAddresses(const std::string& recipients) {
    std::vector<std::string> out;
    std::string current;
    for (char c : recipients + ",") {
        if (c == ',' || c == ';') {
            std::string address = Trimmed(HeaderValue(current));
            if (!address.empty()) out.push_back(address);
            current.clear();
        } else {
            current += c;
        }
    }
    return out;
}

// "Mon, 14 Dec 2026 08:10:00 +0000", in English whatever the locale.
std::string MailDate() {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday], utc.tm_mday,
                  kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return buf;
}

// The text of a message in the form mail travels in: every line end (a line
// feed, a carriage return or both) becomes a carriage return and a line feed,
// as SMTP requires; a server hardened against smuggled messages refuses bare
// line feeds, and one that rewrites them could take a line of a single dot
// for the end of the message. A line that begins with a dot gets its dot
// doubled by the SMTP transfer itself, which finds it only after such a line
// end, so the text is not stuffed here as well.
std::string MailLines(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

bool IsSevenBitText(const std::string& text) {
    std::size_t line = 0;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\0') return false;
        line = c == '\n' ? 0 : line + 1;
        if (line > 998) return false;  // longer than a mail line may be
    }
    return true;
}

std::string Base64Of(std::string_view in) {
    static const char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1]) << 8 |
                           static_cast<unsigned char>(in[i + 2]);
        for (int sh : {18, 12, 6, 0}) out += k[(v >> sh) & 63];
    }
    if (i + 1 == in.size()) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16;
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1]) << 8;
        for (int sh : {18, 12, 6}) out += k[(v >> sh) & 63];
        out += '=';
    }
    return out;
}

// A header text as mail carries it: as it is when plain ASCII, else as
// UTF-8 encoded words of at most 75 characters each, never splitting a
// character, separated by blanks (which a reader drops between words).
std::string EncodedHeaderText(const std::string& text) {
    bool plain = true;
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) plain = false;
    if (plain) return text;
    constexpr std::size_t kWordBytes = 45;  // 60 characters of base64 and 12 of frame
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.size(), start + kWordBytes);
        // Back to the start of a character: a continuation byte is 10xxxxxx.
        while (end < text.size() && end > start + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        if (!out.empty()) out += ' ';
        out += "=?UTF-8?B?" + Base64Of(std::string_view(text).substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

// "<random.time@sender's domain>", unique to this message.
std::string NewMessageId(const std::string& from) {
    std::string domain;
    const auto at = from.rfind('@');
    if (at != std::string::npos) {
        for (const char c : from.substr(at + 1)) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') break;
            domain += c;
        }
    }
    if (domain.empty()) domain = "localhost";
    std::random_device random;
    char id[64];
    std::snprintf(id, sizeof id, "%08x%08x.%lld", random(), random(), static_cast<long long>(std::time(nullptr)));
    return "<" + std::string(id) + "@" + domain + ">";
}

bool ExistingFile(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void GlobalCurlInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

bool Fail(const std::string& reason) {
    Log().LogError("Error sending email. :" + reason);
    return false;
}

}  // namespace

TEmailSettings TEmailSettings::Read(const std::string& ini_path) {
    const TIniFile ini(IniPathOrMain(ini_path));
    TEmailSettings s;
    s.smtp_server = ini.ReadString(kFtpSection, "SMTPServer", "");
    s.sender = ini.ReadString(kFtpSection, "emailAddress", "");
    s.user_name = ini.ReadString(kFtpSection, "SMTPUserName", "");
    s.password = ini.ReadString(kFtpSection, "SMTPPassword", "");
    s.alert_recipients = ini.ReadString(kFtpSection, "alertNotificationAddress", "");
    return s;
}

bool TEmailSettings::Write(const std::string& ini_path, std::string* message) const {
    const std::string path = IniPathOrMain(ini_path);
    const TIniFile ini(path);
    const platform::TProfileWriteFailures failures;
    const auto not_written = [&] {
        const std::string text = "The e-mail settings could not be written to \"" +
                                 (failures.Any() ? failures.File() : path) + "\": " +
                                 (failures.Any() ? failures.Reason() : std::string("the settings file refused them")) +
                                 ".";
        if (message) *message = text;
        Log().LogError(text);
        return false;
    };
    bool ok = ini.WriteString(kFtpSection, "SMTPServer", smtp_server);
    ok = ok && ini.WriteString(kFtpSection, "emailAddress", sender);
    ok = ok && ini.WriteString(kFtpSection, "SMTPUserName", user_name);
    ok = ok && ini.WriteString(kFtpSection, "alertNotificationAddress", alert_recipients);
    if (!ok) return not_written();
    // A password makes the file its owner's alone from the write that holds
    // it on, and every later rewrite keeps that mode.
    const bool stored = password.empty() ? ini.WriteString(kFtpSection, "SMTPPassword", password)
                                         : ini.WritePrivateString(kFtpSection, "SMTPPassword", password);
    if (!stored) return not_written();
    return true;
}

bool SendEmail(const std::string& host, const std::string& user, const std::string& password,
               const std::string& from, const std::string& recipients, const std::string& subject,
               const std::string& body, const std::string& attachment_file,
               const std::vector<std::string>* attachment_files) {
    TSmtpTarget target;
    target.host = host;
    return SendEmailTo(target, user, password, from, recipients, subject, body, attachment_file, attachment_files);
}

bool SendEmailTo(const TSmtpTarget& target, const std::string& user, const std::string& password,
                 const std::string& from, const std::string& recipients, const std::string& subject,
                 const std::string& body, const std::string& attachment_file,
                 const std::vector<std::string>* attachment_files) {
    const std::string host = Trimmed(HeaderValue(target.host));
    if (host.empty() || host.find_first_of("/@?#") != std::string::npos) return Fail("invalid server \"" + host + "\"");
    const std::vector<std::string> to = SplitAddresses(recipients);
    if (to.empty()) return Fail("no recipient");

    GlobalCurlInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return Fail("the mail client could not be made");
    CURL* c = curl.get();
    char error[CURL_ERROR_SIZE] = {};
    const std::string url = "smtp://" + host + ":" + std::to_string(target.port);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    if (!target.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, target.ca_file.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, target.timeout_seconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (!user.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
        curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    const std::string mail_from = "<" + Trimmed(HeaderValue(from)) + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, mail_from.c_str());
    curl_slist* rcpt_raw = nullptr;
    for (const std::string& a : to) rcpt_raw = curl_slist_append(rcpt_raw, ("<" + a + ">").c_str());
    std::unique_ptr<curl_slist, SlistDeleter> rcpt(rcpt_raw);
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

    std::string to_header;
    for (const std::string& a : to) to_header += (to_header.empty() ? "" : ", ") + a;
    curl_slist* headers_raw = nullptr;
    for (const std::string& h : {"Date: " + MailDate(), "From: " + HeaderValue(from), "To: " + to_header,
                                 "Subject: " + EncodedHeaderText(HeaderValue(subject)),
                                 "Message-ID: " + NewMessageId(Trimmed(HeaderValue(from)))})
        headers_raw = curl_slist_append(headers_raw, h.c_str());
    std::unique_ptr<curl_slist, SlistDeleter> headers(headers_raw);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
    curl_mimepart* text = curl_mime_addpart(mime.get());
    const std::string lines = MailLines(body);
    curl_mime_data(text, lines.c_str(), lines.size());
    curl_mime_type(text, "text/plain; charset=utf-8");
    // Eight-bit text, or a line too long for mail, goes out encoded, so the
    // message is plain 7-bit whatever the server offers: nothing on the way
    // may then cut or mangle it.
    if (!IsSevenBitText(lines)) curl_mime_encoder(text, "quoted-printable");
    std::vector<std::string> files;
    if (ExistingFile(attachment_file)) files.push_back(attachment_file);
    if (attachment_files)
        for (const std::string& f : *attachment_files)
            if (ExistingFile(f)) files.push_back(f);
    for (const std::string& f : files) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        if (curl_mime_filedata(part, f.c_str()) != CURLE_OK) return Fail("cannot attach " + f);
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) return Fail(error[0] ? std::string(error) : std::string(curl_easy_strerror(result)));
    return true;
}

bool SendAlertEmailTo(const std::string& recipients, const std::string& subject, const std::string& body) {
    const TEmailSettings s = TEmailSettings::Read();
    if (s.smtp_server.empty()) {
        Log().LogError("Invalid SMTP Server. Select \"Configure Email...\" from Tools menu. Alert email not sent.");
        return false;
    }
    if (s.sender.empty()) {
        Log().LogError("Invalid sender email. Select \"Configure Email...\" from Tools menu. Alert email not sent.");
        return false;
    }
    return SendEmail(s.smtp_server, s.user_name, s.password, s.sender, recipients, subject, body, {}, nullptr);
}

std::string AlertEmailSubject(const std::string& symbol) { return "Quovane Alert triggered :" + symbol; }

std::string AlertEmailBody(const std::string& trigger_time_text, const std::string& user_formula,
                           const std::string& comment) {
    return "Your alert has been triggered at " + trigger_time_text + ".\n\"" + user_formula + "\" \n" + comment;
}

void SendAlertEmail(const std::string& symbol, const std::string& trigger_time_text,
                    const std::string& user_formula, const std::string& comment) {
    const std::string recipients = TEmailSettings::Read().alert_recipients;
    if (recipients.empty()) {
        Log().LogWarning("Unable to email alert. Check configuration settings.");
        return;
    }
    SendAlertEmailTo(recipients, AlertEmailSubject(symbol), AlertEmailBody(trigger_time_text, user_formula, comment));
}
