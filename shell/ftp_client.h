// ftp_client.h — uploading a file held in memory to an FTP server: log in,
// change folder, list the folder's names and store bytes under a name
// (replacing a file of that name). Every call blocks until the server has
// answered. The log-in goes over TLS whenever the server offers it; the
// password is never logged.
#pragma once
#include <memory>
#include <string>
#include <vector>

// What the "Upload File" dialog asks of an FTP connection. Failures throw
// std::runtime_error with the reason.
class IFtpClient {
public:
    virtual ~IFtpClient() = default;
    // Connects and logs in; the folder is the log-in folder.
    virtual void Connect(const std::string& host, const std::string& user, const std::string& password) = 0;
    virtual void Disconnect() = 0;
    virtual bool Connected() const = 0;
    // Changes to the folder (relative to the current one, or absolute).
    virtual void ChangeDir(const std::string& folder) = 0;
    // The names of the current folder's files.
    virtual std::vector<std::string> List() = 0;
    // Stores the bytes as `name` in the current folder, replacing a file there.
    virtual void Store(const std::string& name, const std::string& data) = 0;
};

// The client over libcurl. A host may carry a port ("host:2121"); without
// one the standard port is used.
std::unique_ptr<IFtpClient> MakeCurlFtpClient();

// True when a name or folder text can go into an FTP command unchanged: no
// control characters (a line break would start another command).
bool IsSafeFtpText(const std::string& text);
