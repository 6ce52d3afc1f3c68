// help.h — the help commands of both programs: the program's help file
// "Help\QV Help.hlp" under the base folder, opened with the desktop's default
// viewer, and the maker's web pages whose addresses the installation keeps in
// QV.INI [Help] (HomePage, GettingStarted; empty by default, no address is
// built in). The help context travels as the fragment of the file's address
// (".../QV Help.hlp#100"); a viewer that knows no contexts opens the file.
#pragma once
#include <string>
#include <string_view>

// The help file as it lies on disk (found without regard to case), or where it
// is expected when it is missing.
std::string HelpFilePath();

// Opens the help file, at `context` when it is above 0. A missing file and a
// viewer that does not start are told in the message box, naming the file;
// the desktop's answer may come after this returns, and is told then.
// True when the file was handed to the desktop.
bool ShowHelp(int context = 0);

// The web pages of the Help menu: the address of QV.INI [Help] `key`, opened
// through OpenUrl (a failure shows "Unabled to launch browser. Error code #n").
// An empty address is told and nothing is opened.
inline constexpr std::string_view kHomePageKey = "HomePage";
inline constexpr std::string_view kGettingStartedKey = "GettingStarted";
void OpenHelpPage(std::string_view key);
inline void OpenHomePage() { OpenHelpPage(kHomePageKey); }
inline void OpenGettingStarted() { OpenHelpPage(kGettingStartedKey); }
