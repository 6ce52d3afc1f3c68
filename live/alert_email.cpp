// alert_email.cpp — see alert_email.h.
#include "live/alert_email.h"

#include "core/folders.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "platform/file_lookup.h"
#include "platform/private_profile.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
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

// One address of a list: "jo@example.com", "Jo Bloggs <jo@example.com>" or
// "\"Bloggs, Jo\" <jo@example.com>". The name is what a reader shows; the bare
// address is all the envelope may carry.
struct TMailbox {
    std::string name;
    std::string address;
};

TMailbox ParseMailbox(const std::string& text) {
    TMailbox box;
    const std::string t = Trimmed(HeaderValue(text));
    const auto open = t.rfind('<');
    const auto close = open == std::string::npos ? std::string::npos : t.find('>', open);
    if (close == std::string::npos) {
        box.address = t;
        return box;
    }
    box.address = Trimmed(t.substr(open + 1, close - open - 1));
    std::string name = Trimmed(t.substr(0, open));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        std::string unquoted;
        for (std::size_t i = 1; i + 1 < name.size(); ++i) {
            if (name[i] == '\\' && i + 2 < name.size()) ++i;
            unquoted += name[i];
        }
        name = unquoted;
    }
    box.name = name;
    return box;
}

std::vector<TMailbox> SplitAddresses(const std::string& recipients) {
    std::vector<TMailbox> out;
    for (const std::string& text : SplitAddressList(recipients)) {
        TMailbox box = ParseMailbox(text);
        if (!box.address.empty()) out.push_back(std::move(box));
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

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\0') return false;
    return true;
}

// A text as UTF-8 encoded words, each well under the 75 characters a word
// may have, never splitting a character: the words of a header whose text
// is more than ASCII. A reader joins adjacent words without the blanks or
// line folds between them.
std::vector<std::string> EncodedWords(std::string_view text) {
    constexpr std::size_t kWordBytes = 39;  // 52 characters of base64 and 12 of frame
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.size(), start + kWordBytes);
        // Back to the start of a character: a continuation byte is 10xxxxxx.
        while (end < text.size() && end > start + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        words.push_back("=?UTF-8?B?" + Base64Of(text.substr(start, end - start)) + "?=");
        start = end;
    }
    return words;
}

// The words of a text split at its blanks, each keeping the blanks before it.
std::vector<std::string> BlankSeparatedWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
        words.emplace_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

// The longest line of mail, and the length lines should keep to.
constexpr std::size_t kMailLineLimit = 998;
constexpr std::size_t kMailLinePreferred = 78;

// "Name: " and the words, folded before a word that would take the line
// past 78 characters. `words` that begin with a blank keep it; the others are
// joined by one. A word longer than a line is left whole.
std::string FoldedHeader(const std::string& name, const std::vector<std::string>& words) {
    std::string out = name + ":";
    std::size_t line = out.size();
    for (const std::string& w : words) {
        const std::string piece = !w.empty() && (w[0] == ' ' || w[0] == '\t') ? w : " " + w;
        if (line + piece.size() > kMailLinePreferred && line > name.size() + 1) {
            // The fold stands where the blanks were: a reader unfolds it back
            // to the same text.
            out += "\r\n" + piece;
            line = piece.size();
        } else {
            out += piece;
            line += piece.size();
        }
    }
    return out;
}

// An unstructured header (the subject): folded at its blanks when it is
// ASCII whose every word fits in a line, else as encoded words folded between
// them.
std::string TextHeader(const std::string& name, const std::string& text) {
    const std::string value = HeaderValue(text);
    if (IsAscii(value)) {
        std::vector<std::string> words = BlankSeparatedWords(value);
        const bool fits = std::all_of(words.begin(), words.end(), [&](const std::string& w) {
            return name.size() + 2 + w.size() <= kMailLineLimit;
        });
        if (fits) return FoldedHeader(name, words);
    }
    return FoldedHeader(name, EncodedWords(value));
}

// One address for a header: the bare address, or the name before it, quoted
// when it holds characters an address list gives meaning to and encoded
// when it is more than ASCII.
std::vector<std::string> MailboxWords(const TMailbox& box) {
    std::vector<std::string> words;
    if (!box.name.empty()) {
        if (!IsAscii(box.name)) {
            words = EncodedWords(box.name);
        } else if (box.name.find_first_of("()<>[]:;@\\,.\"") != std::string::npos) {
            std::string quoted = "\"";
            for (const char c : box.name) {
                if (c == '"' || c == '\\') quoted += '\\';
                quoted += c;
            }
            words.push_back(quoted + "\"");
        } else {
            words = BlankSeparatedWords(box.name);
            words.front().erase(0, words.front().find_first_not_of(" \t"));
        }
        words.push_back("<" + box.address + ">");
    } else {
        words.push_back(box.address);
    }
    return words;
}

std::string AddressHeader(const std::string& name, const std::vector<TMailbox>& boxes) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::vector<std::string> w = MailboxWords(boxes[i]);
        if (i + 1 < boxes.size()) w.back() += ",";
        words.insert(words.end(), w.begin(), w.end());
    }
    return FoldedHeader(name, words);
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

std::vector<std::string> SplitAddressList(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    bool quoted = false, angled = false;
    const auto end_address = [&] {
        std::string address = Trimmed(current);
        if (!address.empty()) out.push_back(std::move(address));
        current.clear();
        quoted = angled = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // No address goes on over a line break.
        if (c == '\n' || c == '\r') {
            end_address();
            continue;
        }
        if (quoted && c == '\\' && i + 1 < text.size() && text[i + 1] != '\n' && text[i + 1] != '\r') {
            current += c;
            current += text[++i];
            continue;
        }
        if (c == '"' && !angled) quoted = !quoted;
        if (!quoted && c == '<') angled = true;
        if (!quoted && c == '>') angled = false;
        if ((c == ',' || c == ';') && !quoted && !angled) end_address();
        else current += c;
    }
    end_address();
    return out;
}

std::string JoinAddressList(const std::vector<std::string>& addresses) {
    std::string joined;
    for (const std::string& text : addresses)
        for (const std::string& address : SplitAddressList(text)) {
            if (!joined.empty()) joined += ',';
            joined += address;
        }
    return joined;
}

std::string MimeAttachmentHeader(const std::string& file_name) {
    const std::string name = HeaderValue(file_name);
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7F;
    });
    std::vector<std::string> words{"attachment;"};
    if (plain) {
        // A quoted string, folded only at its own blanks.
        std::string quoted = "filename=\"";
        for (const char c : name) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        std::vector<std::string> parts = BlankSeparatedWords(quoted + "\"");
        words.insert(words.end(), parts.begin(), parts.end());
    } else {
        // As the subject's text: encoded words, folded between them, inside
        // the parameter's quotes.
        std::vector<std::string> encoded = EncodedWords(name);
        encoded.front() = "filename=\"" + encoded.front();
        encoded.back() += "\"";
        words.insert(words.end(), encoded.begin(), encoded.end());
    }
    return FoldedHeader("Content-Disposition", words);
}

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
    const std::vector<TMailbox> to = SplitAddresses(recipients);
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
    // The envelope carries bare addresses; names go in the headers only.
    const TMailbox sender = ParseMailbox(from);
    const std::string mail_from = "<" + sender.address + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, mail_from.c_str());
    curl_slist* rcpt_raw = nullptr;
    for (const TMailbox& a : to) rcpt_raw = curl_slist_append(rcpt_raw, ("<" + a.address + ">").c_str());
    std::unique_ptr<curl_slist, SlistDeleter> rcpt(rcpt_raw);
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

    // Every header line keeps to 78 characters where it can and to the 998
    // mail allows in any case, and is 7-bit: a folded line goes on after a
    // line break and a blank.
    curl_slist* headers_raw = nullptr;
    for (const std::string& h : {"Date: " + MailDate(), AddressHeader("From", {sender}), AddressHeader("To", to),
                                 TextHeader("Subject", subject), "Message-ID: " + NewMessageId(sender.address)})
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
    std::vector<std::unique_ptr<curl_slist, SlistDeleter>> part_headers;
    for (const std::string& f : files) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        if (curl_mime_filedata(part, f.c_str()) != CURLE_OK) return Fail("cannot attach " + f);
        curl_mime_encoder(part, "base64");
        // The part's name goes out 7-bit and folded, as the message's own
        // headers do; the file keeps its type by its extension.
        part_headers.emplace_back(
            curl_slist_append(nullptr, MimeAttachmentHeader(fs::path(f).filename().string()).c_str()));
        curl_mime_headers(part, part_headers.back().get(), 0);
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
