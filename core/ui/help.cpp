// help.cpp — see help.h.
#include "core/ui/help.h"

#include "core/folders.h"
#include "core/ini_access.h"
#include "core/message_dialogs.h"
#include "core/ui/desktop_open.h"
#include "core/ui/message_forms.h"
#include "platform/file_lookup.h"

#include <QString>
#include <QUrl>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string HelpFilePath() {
    return platform::ResolvePathNoCase(fs::path(GetBaseFolder()) / "Help" / "QV Help.hlp").string();
}

bool ShowHelp(int context) {
    const std::string path = HelpFilePath();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        ShowMessageBox("The help file \"" + path + "\" was not found.");
        return false;
    }
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    if (context > 0) url.setFragment(QString::number(context));
    // The opener's start is no answer: only a viewer that took the file is,
    // and a failure is told whenever the opener says so.
    return OpenWithDesktop(url, [path](const std::string& why) {
        ShowMessageBox("No viewer could be started for the help file \"" + path + "\": " + why + ".");
    });
}

void OpenHelpPage(std::string_view key) {
    const std::string address = ReadIniString(GetMainIniName(), "Help", key, "");
    if (address.empty()) {
        ShowMessageBox("No address is set for this page: enter it as " + std::string(key) + "= in section [Help] of " +
                       GetMainIniName() + ".");
        return;
    }
    // Only web pages: a settings file edited by hand must not make this item
    // open a program or a document of the machine.
    const QUrl url = QUrl::fromUserInput(QString::fromStdString(address));
    if (url.scheme() != "http" && url.scheme() != "https") {
        ShowMessageBox("\"" + address + "\" in section [Help] of " + GetMainIniName() + " is not a web address.");
        return;
    }
    OpenUrl(url.toString());
}
