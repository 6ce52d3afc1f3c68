// formula_edit.cpp — loading, compiling and saving formula files.
#include "studies/formula_edit.h"

#include "common/utf8_text.h"
#include "core/log.h"
#include "core/prompt.h"
#include "core/text_utils.h"
#include "platform/file_lookup.h"
#include "platform/file_replace.h"
#include "studies/formula_table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace formula {

namespace {

// Holds back what the compiler would show while a file compiles, so a file
// that fails is reported once, with the compiler's words under its own.
class TFormulaFilePrompt final : public TPrompt {
public:
    TFormulaFilePrompt() : outer_(CurrentPrompt()), previous_(SetPrompt(this)) {}
    ~TFormulaFilePrompt() override { SetPrompt(previous_); }
    TFormulaFilePrompt(const TFormulaFilePrompt&) = delete;
    TFormulaFilePrompt& operator=(const TFormulaFilePrompt&) = delete;
    void ShowMessage(const std::string& text, const std::string&) override {
        if (!held.empty()) held += kLineBreak;
        held += text;
    }
    int AskButtons(const std::string& text, uint16_t buttons) override { return outer_.AskButtons(text, buttons); }
    std::string held;

private:
    TPrompt& outer_;
    TPrompt* previous_;
};

// The formula files of a folder, found without regard to the extension's
// case, in name order.
std::vector<fs::path> FormulaFilesOf(const std::string& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        if (platform::EqualsNoCase(it->path().extension().string(), ".FOR")) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// "%0:s is the file name and %1:s is the formula name ..." with both names.
std::string RenameMessage(const std::string& file_name, const std::string& formula_name) {
    return file_name + " is the file name and " + formula_name + " is the formula name" + kLineBreak +
           "The formula name will be changed to: " + file_name;
}

// Told once in a run for each file: the folder loads again at every scan.
void TellMisnamedFormulaFile(const std::string& path, const std::string& why) {
    static std::set<std::string> told;
    if (!told.insert(path + '\n' + why).second) return;
    CurrentPrompt().ShowMessage("The formula file \"" + path + "\" is not loaded: its name cannot be a formula's name (" +
                                    why + "). Rename the file to load it.",
                                "");
}

void TellUnreadableFormulaFile(const std::string& path, const std::string& why) {
    CurrentPrompt().ShowMessage("The formula file \"" + path + "\" cannot be read: " + why + ".", "");
}

// Why the file cannot be read, as the system says it; empty when it opens.
std::string WhyUnreadable(const fs::path& file) {
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    return in ? std::string() : std::strerror(errno ? errno : EIO);
}

// The line that names the formula: the last one holding a ":" before any
// "//"; -1 when none does.
int NameLineOf(const std::vector<std::string>& lines) {
    int at = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (StripFormulaComment(lines[i]).find(':') != std::string::npos) at = static_cast<int>(i);
    return at;
}

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether `text` (upper case, no spaces) names `name` (upper case, no spaces)
// as a whole word.
bool NamesWord(const std::string& text, const std::string& name) {
    if (name.empty()) return false;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        if ((at == 0 || !IsNameChar(text[at - 1])) && (end == text.size() || !IsNameChar(text[end]))) return true;
    }
    return false;
}

bool NameLineIs(const std::string& line, const std::string& name) {
    const size_t eq = line.find('=');
    return SameText(line.substr(0, eq), name);
}

}  // namespace

std::string WhyNotFormulaName(std::string_view name) {
    if (Trim(name).empty()) return "it is empty";
    if (Trim(name) != name) return "it begins or ends with a blank";
    if (name == "." || name == "..") return "it names a folder";
    for (const char c : {':', '=', '/', '\\'})
        if (name.find(c) != std::string_view::npos) return std::string("it holds \"") + c + "\"";
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return "it holds a control character";
    return {};
}

std::string StripFormulaComment(std::string_view line) {
    const size_t at = line.find("//");
    return std::string(line.substr(0, at));
}

std::string TFormulaEdit::FileOf(const std::string& name) const {
    if (auto found = platform::FindInFolderNoCase(folder_, name + ".FOR")) return found->string();
    return folder_ + name + ".FOR";
}

void TFormulaEdit::LoadFolder(const std::string& folder) {
    folder_ = folder;
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    std::vector<fs::path> files = FormulaFilesOf(folder_);
    // A file whose name cannot be its formula's is left alone: compiling it
    // would rename its formula and write a file of another name at every load.
    std::erase_if(files, [](const fs::path& f) {
        const std::string why = WhyNotFormulaName(f.stem().string());
        if (!why.empty()) TellMisnamedFormulaFile(f.string(), why);
        return !why.empty();
    });
    unreadable_.clear();
    // Every file's formula first exists as 1, so files may use each other.
    // A file that cannot be read says so at once and its formula stays
    // unknown: the formulas that use it are told why they cannot load.
    for (const fs::path& f : files) {
        if (const std::string why = WhyUnreadable(f); !why.empty()) {
            TellUnreadableFormulaFile(f.string(), why);
            unreadable_.push_back({RemoveSpaces(f.stem().string()), f.string(), why});
            continue;
        }
        try {
            table_.AddFormula(f.stem().string() + "=1");
        } catch (const std::exception& e) {
            Log().LogDebug("Formula file " + f.string() + " gives no formula name: " + e.what());
        }
    }
    loading_folder_ = true;
    for (const fs::path& f : files) {
        if (std::any_of(unreadable_.begin(), unreadable_.end(),
                        [&f](const TUnreadableFile& u) { return u.path == f.string(); }))
            continue;
        name_.clear();
        loading_name_ = f.stem().string();
        std::string unreadable;
        if (!LoadFormulaFile(f.string(), &unreadable)) {
            // A file that cannot be read says so; one that reads but is no
            // formula text is a formula to change.
            if (unreadable.empty()) {
                RejectFormula(loading_name_);
            } else {
                TellUnreadableFormulaFile(f.string(), unreadable);
                DropFormula(loading_name_);
            }
            continue;
        }
        ParseFormulaLines();
    }
    SelectFormula(0);
    loading_folder_ = false;
}

bool TFormulaEdit::LoadFormulaFile(const std::string& path, std::string* unreadable) {
    lines_.clear();
    modified_ = false;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        if (unreadable) *unreadable = ec.message();
        return false;
    }
    if (size > kMaxFormulaFileBytes) return false;
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (unreadable) *unreadable = std::strerror(errno ? errno : EIO);
        return false;
    }
    std::ostringstream s;
    s << SkipUtf8ByteOrderMark(in).rdbuf();
    if (in.bad()) {
        if (unreadable) *unreadable = std::strerror(errno ? errno : EIO);
        return false;
    }
    const std::string text = s.str();
    // A file holding a NUL byte is not a text file.
    if (text.find('\0') != std::string::npos) return false;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines_.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines_.push_back(line);
    return true;
}

void TFormulaEdit::RejectFormula(const std::string& name, const std::string& detail) {
    std::string message = "FORMULA: " + name + " must be changed before it can be loaded or saved.";
    if (!detail.empty()) message += std::string(kLineBreak) + kLineBreak + detail;
    CurrentPrompt().ShowMessage(message, "");
    DropFormula(name);
}

void TFormulaEdit::DropFormula(const std::string& name) {
    const int32_t at = table_.IndexOf(RemoveSpaces(name));
    if (at >= table_.BuiltInCount()) table_.DeleteFormulaAt(at);
}

const TFormulaEdit::TUnreadableFile* TFormulaEdit::UnreadableFileUsed() const {
    // The expressions only, without comments and spaces, as the compiler reads them.
    std::string text;
    for (const std::string& raw : lines_) {
        const std::string line = StripFormulaComment(raw);
        const size_t colon = line.find(':');
        text += UpperCase(RemoveSpaces(colon == std::string::npos ? line : line.substr(colon + 1))) + " ";
    }
    for (const TUnreadableFile& file : unreadable_)
        if (NamesWord(text, UpperCase(file.name))) return &file;
    return nullptr;
}

void TFormulaEdit::ParseFormulaLines() {
    const bool has_comment = !lines_.empty() && !lines_[0].empty() && lines_[0][0] == '/';
    comment_ = has_comment ? lines_[0].substr(std::min<size_t>(2, lines_[0].size())) : std::string();
    const int name_line = NameLineOf(lines_);
    if (name_line < 0) return;
    std::string& line = lines_[static_cast<size_t>(name_line)];
    const size_t colon = line.find(':');
    const std::string name = Trim(line.substr(0, colon));

    if (loading_folder_ && !renaming_ && name != loading_name_) {
        CurrentPrompt().ShowMessage(RenameMessage(loading_name_, name), "");
        line = loading_name_ + line.substr(colon);
        renaming_ = true;
        SaveFormulaFile();  // compiles it under the file's name
        renaming_ = false;
        return;
    }

    name_ = name;
    if (name_.empty()) return;
    if (std::none_of(names_.begin(), names_.end(), [this](const std::string& l) { return NameLineIs(l, name_); }))
        names_.push_back(name_ + "=" + comment_);
    const std::string scope = RemoveSpaces(name_);
    table_.ClearScope(scope);

    std::string detail;
    bool failed = false;
    {
        TFormulaFilePrompt held;
        try {
            std::string pending;
            bool has_pending = false, scoped = false;
            for (const std::string& raw : lines_) {
                const std::string s = StripFormulaComment(raw);
                const size_t at = s.find(':');
                if (at != std::string::npos) {
                    if (has_pending) {
                        table_.AddScopedFormula(pending, scope);
                        scoped = true;
                    }
                    pending = Trim(s.substr(0, at)) + "=" + Trim(s.substr(at + 1));
                    has_pending = true;
                } else if (has_pending) {
                    pending = Trim(pending + " " + s);
                }
            }
            // The last definition is seen by every formula; a file of one
            // definition has no scope of its own to look in.
            if (scoped)
                table_.AddFormulaKeepPrefix(pending);
            else
                table_.AddFormula(pending);
        } catch (...) {
            failed = true;
        }
        detail = held.held;
    }
    if (failed) {
        // Nothing in the formula to change when what it uses could not be read.
        if (const TUnreadableFile* used = UnreadableFileUsed()) {
            CurrentPrompt().ShowMessage("FORMULA: " + name_ + " uses the formula file \"" + used->path +
                                            "\", which cannot be read: " + used->why + ".",
                                        "");
            DropFormula(name_);
        } else {
            RejectFormula(name_, detail);
        }
    } else if (!detail.empty()) {
        CurrentPrompt().ShowMessage(detail, "");
    }
}

bool TFormulaEdit::SaveFormulaFile() {
    try {
        // The file is named after the formula: a name that cannot come back
        // from its file, or would leave the folder, is refused before anything
        // is compiled or written.
        if (const int at = NameLineOf(lines_); at >= 0) {
            const std::string& line = lines_[static_cast<size_t>(at)];
            const std::string name = Trim(line.substr(0, line.find(':')));
            if (const std::string why = WhyNotFormulaName(name); !name.empty() && !why.empty()) {
                CurrentPrompt().ShowMessage(
                    "The formula " + name + " cannot be saved: its name cannot name a formula file (" + why + ").", "");
                return false;
            }
        }
        ParseFormulaLines();
        if (Trim(name_).empty()) {
            CurrentPrompt().ShowMessage(std::string("Can't save a formula without a variable name.") + kLineBreak +
                                            "Give it a name before saving it.",
                                        "");
            return false;
        }
        const std::string path = FileOf(Trim(name_));
        std::string text;
        for (const std::string& l : lines_) text += l + "\r\n";
        // Written beside the old file, then put in its place: a failed write
        // leaves the old file whole.
        std::string why;
        if (!platform::ReplaceFileContents(path, text, &why))
            throw std::runtime_error("Unable to write the formula file " + path + ": " + why);
        for (std::string& l : names_)
            if (NameLineIs(l, name_)) l = name_ + "=" + comment_;
        modified_ = false;
        return true;
    } catch (const std::exception& e) {
        CurrentPrompt().ShowMessage(e.what(), "");
        return false;
    }
}

bool TFormulaEdit::ConfirmSave() {
    if (modified_ && !Trim(name_).empty()) {
        const int answer = CurrentPrompt().AskButtons(
            name_ + " has been changed." + kLineBreak + "Do you want to save it first?", kBtnYes | kBtnNo | kBtnCancel);
        if (answer == kMrCancel) return false;
        // A save that failed keeps the lines, as Cancel does.
        if (answer == kMrYes && !SaveFormulaFile()) return false;
    }
    modified_ = false;
    return true;
}

void TFormulaEdit::NewFormula() {
    if (!ConfirmSave()) return;
    modified_ = false;
    name_.clear();
    lines_ = {"// enter comment here"};
}

void TFormulaEdit::SelectFormula(int index) {
    if (!ConfirmSave()) return;
    if (names_.empty()) {
        NewFormula();
        return;
    }
    if (index < 0 || index >= static_cast<int>(names_.size())) return;
    const std::string& line = names_[static_cast<size_t>(index)];
    name_ = line.substr(0, line.find('='));
    const std::string name = name_;
    // A file that cannot be read leaves no lines, and says why.
    const std::string path = FileOf(name);
    std::string unreadable;
    if (!LoadFormulaFile(path, &unreadable) && !unreadable.empty()) TellUnreadableFormulaFile(path, unreadable);
    name_ = name;
}

void InstallFormulaFileEditor() {
    SetFormulaFileEditorMaker([](TVariables& table) { return std::make_unique<TFormulaEdit>(table); });
}

}  // namespace formula
