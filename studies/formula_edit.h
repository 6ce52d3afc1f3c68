// formula_edit.h — the formula-file editor of a formula table: loads every
// ".FOR" file of the formulas folder into the table, and keeps one file open
// for editing (its lines, name, comment and modified flag).
//
// A formula file is plain text, one definition or more:
//   // the formula's comment (a first line beginning with "/")
//   helper: (HI + LO) / 2         a definition: the name, ":", the expression
//   Trend: CL > helper AND        a line with ":" begins the next definition;
//          CL(-1) > helper(-1)    a line without ":" continues it
// The text before a line's first ":" is the name and the rest the
// expression; the table is handed "name=expression". "//" starts a comment
// on any line. The last definition is the formula itself and names it (it
// should match the file name); the earlier ones live only in the file's own
// scope, where the last can use them. Every file's formula exists with the
// value 1 before any file is compiled, so files may use each other in any
// order.
#pragma once
#include "studies/formula_file_editor.h"

#include <string>
#include <string_view>
#include <vector>

namespace formula {

class TVariables;

// The line up to, not including, its first "//".
std::string StripFormulaComment(std::string_view line);

// Why `name` cannot be a formula's name and so the name of its file, or
// empty when it can. A formula's name is read back from its file as the
// text before the name line's first ":", trimmed, and the table splits a
// definition at its first "=", so a name with ":", "=", "//", blanks at
// either end, a folder separator or a control character would come back
// as another name; a file so named is told once in a run and left alone.
std::string WhyNotFormulaName(std::string_view name);

// Larger files are refused: a formula file is a few lines of text.
inline constexpr size_t kMaxFormulaFileBytes = 1 << 20;

class TFormulaEdit final : public TFormulaFileEditor {
public:
    explicit TFormulaEdit(TVariables& table) : table_(table) {}

    void LoadFolder(const std::string& folder) override;
    // Reads the file's lines into the editor; false (lines cleared) when it
    // cannot be read (the system's reason then in `unreadable`), is too large
    // or is not text.
    bool LoadFormulaFile(const std::string& path, std::string* unreadable = nullptr);
    // Compiles the current lines into the table (see the top of this file).
    void ParseFormulaLines();
    // Compiles and writes the lines to the folder's file of the formula's name;
    // false (said to the user) when nothing was written.
    bool SaveFormulaFile();
    // Asks whether to save a changed formula; false when the user cancelled
    // or the save failed.
    bool ConfirmSave();
    void NewFormula();
    void SelectFormula(int index);

    const std::vector<std::string>& Lines() const { return lines_; }
    void SetLines(std::vector<std::string> lines) {
        lines_ = std::move(lines);
        modified_ = true;
    }
    const std::string& Name() const { return name_; }
    const std::string& Comment() const { return comment_; }
    bool Modified() const { return modified_; }
    // "name=comment", one per formula file loaded.
    const std::vector<std::string>& Names() const { return names_; }
    const std::string& Folder() const { return folder_; }

private:
    // The file of a formula in the folder: an existing one in any case, else
    // the name with ".FOR".
    std::string FileOf(const std::string& name) const;
    // Reports a formula that failed (with what the compiler said) and
    // removes it from the table.
    void RejectFormula(const std::string& name, const std::string& detail = {});
    // Removes a formula of the user's from the table (a built-in one stays).
    void DropFormula(const std::string& name);
    // A formula file of the folder that could not be read when it loaded.
    struct TUnreadableFile {
        std::string name;  // the formula's name as the table would know it
        std::string path;
        std::string why;  // as the system said it
    };
    // The unreadable file whose formula the current lines use; null when none.
    const TUnreadableFile* UnreadableFileUsed() const;

    TVariables& table_;
    std::string folder_;
    std::vector<std::string> names_;
    std::vector<std::string> lines_;
    std::string name_, comment_;
    bool modified_ = false;
    std::string loading_name_;
    bool loading_folder_ = false;
    bool renaming_ = false;
    // Kept until the folder loads again: a formula using one of them, loaded
    // or saved, is told that the file it uses cannot be read.
    std::vector<TUnreadableFile> unreadable_;
};

// Installs the editor as every new table's formula-file editor.
void InstallFormulaFileEditor();

}  // namespace formula
