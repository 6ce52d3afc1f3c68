// alert_email.h — e-mail of fired alerts and of chart captures: the [FTP]
// mail settings of QV.INI, the alert message's subject and body, and one
// SMTP sending routine over libcurl. Sending runs on the caller's thread and
// blocks it until the server has answered.
//
// The login goes over STARTTLS whenever the server offers it (a server
// without TLS still works as before), the server's certificate is checked
// against the system's authorities, and the password is never written to the
// log. Once a password is stored, QV.INI is readable by its owner only.
#pragma once
#include <string>
#include <vector>

// QV.INI [FTP]: the mail server, the sender, the login and the recipients of
// alert e-mails. Missing keys read as empty.
struct TEmailSettings {
    std::string smtp_server;            // "SMTPServer"
    std::string sender;                 // "emailAddress"
    std::string user_name;              // "SMTPUserName"
    std::string password;               // "SMTPPassword"
    std::string alert_recipients;       // "alertNotificationAddress"

    // From the ini file at `ini_path` (the base folder's QV.INI by default).
    static TEmailSettings Read(const std::string& ini_path = {});
    // Writes the five keys; the file is made owner-only before a password
    // goes in. False when a key could not be written, with what the user is
    // told (the file and the system's reason) in `message`; it is logged too.
    bool Write(const std::string& ini_path = {}, std::string* message = nullptr) const;
};

// A list of e-mail addresses as the settings keep it and the dialogs show
// it. Addresses are separated by commas, semicolons or line breaks; a comma
// or semicolon inside a quoted name ("\"Bloggs, Jo\" <jo@example.com>") or
// between angle brackets belongs to its address. Each address comes back
// trimmed, as written; empty ones are dropped.
std::vector<std::string> SplitAddressList(const std::string& text);
// The addresses of `addresses` (each entry may itself be a list) joined with
// ",", as the settings keep them: SplitAddressList reads them back the same.
std::string JoinAddressList(const std::vector<std::string>& addresses);

// The header that names an attached file in its part: 7-bit whatever the
// name, folded as the message's headers are; a name beyond ASCII goes as
// UTF-8 encoded words, as the subject does.
std::string MimeAttachmentHeader(const std::string& file_name);

// Where and how one message is sent. The program uses the standard port;
// tests point it at a server of their own.
struct TSmtpTarget {
    std::string host;
    int port = 25;
    std::string ca_file;      // authorities to trust instead of the system's (tests)
    long timeout_seconds = 60;
};

// Sends one text message with log-in authentication (AUTH LOGIN when a user
// is given). The body's lines go out ended by CRLF whatever ends them in
// `body`, and a line that begins with "." has its dot doubled on the wire.
// `from` and each of `recipients` (one text of addresses separated by
// commas) may carry a name ("Jo Bloggs <jo@example.com>"): the headers show
// it, encoded when it is more than ASCII, and the envelope gets the bare
// address. Header lines are 7-bit and folded to keep within mail's line
// lengths. The
// attachment file and each of the attachment files are attached only when
// the file exists, in that order. A failure is logged as an error, "Error
// sending email. :" and the reason, and answers false.
bool SendEmail(const std::string& host, const std::string& user, const std::string& password,
               const std::string& from, const std::string& recipients, const std::string& subject,
               const std::string& body, const std::string& attachment_file,
               const std::vector<std::string>* attachment_files);
bool SendEmailTo(const TSmtpTarget& target, const std::string& user, const std::string& password,
                 const std::string& from, const std::string& recipients, const std::string& subject,
                 const std::string& body, const std::string& attachment_file,
                 const std::vector<std::string>* attachment_files);

// A text message with the [FTP] server settings and no attachment; an empty
// server or sender is logged with its own message and answers false.
bool SendAlertEmailTo(const std::string& recipients, const std::string& subject, const std::string& body);

// "Quovane Alert triggered :" + symbol.
std::string AlertEmailSubject(const std::string& symbol);
// The sentence with the trigger time, the formula in double quotes followed
// by a blank, then the comment, each on its own line.
std::string AlertEmailBody(const std::string& trigger_time_text, const std::string& user_formula,
                           const std::string& comment);
// Sends the alert's e-mail to the [FTP] recipients; without recipients logs
// "Unable to email alert. Check configuration settings." as a warning and
// sends nothing.
void SendAlertEmail(const std::string& symbol, const std::string& trigger_time_text,
                    const std::string& user_formula, const std::string& comment);
