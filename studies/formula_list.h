// formula_list.h — formula libraries: XML files of named formulas, each with a
// caption, a hint, a menu group, its clause text and two alert options.
// "formulas.xml" feeds the chart window's Alerts menu, "MyAlerts.xml" holds
// the user's own alert formulas, "DailyScan.xml" and "WeeklyScan.xml" the
// scanner's. A file that cannot be read loads as an empty list; so that the
// next save cannot destroy what the user had, such a file is first copied
// beside itself (".bak") and the copy is logged.
#pragma once
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// How the empty group is shown in lists and given on creation.
inline constexpr const char* kNotGroupedText = "<Not Grouped>";

inline constexpr const char* kDefaultFormulasFile = "formulas.xml";
inline constexpr const char* kMyAlertsFile = "MyAlerts.xml";
inline constexpr const char* kDailyScanFile = "DailyScan.xml";
inline constexpr const char* kWeeklyScanFile = "WeeklyScan.xml";

struct TFormulaItem {
    // A group given as "<Not Grouped>" is kept as the empty group.
    TFormulaItem(std::string caption, std::string hint, std::string menu_group, std::string syntax_formula,
                 bool complete_bar_only, bool has_bhl_option, std::string comment);
    // Appends one "formula" element with the attributes in file order.
    void WriteToXml(pugi::xml_node parent) const;

    std::string caption, menuGroup, hint, syntaxFormula, comment;
    bool completeBarOnly = false, hasBHLOption = false;
};

// A caption and the index of its item, as the group lists show them.
using TFormulaCaptions = std::vector<std::pair<std::string, int>>;

class TFormulaList {
public:
    // A list over the file at `path` (loaded at once).
    explicit TFormulaList(std::string path);
    // The file of that name in the formulas folder (created when missing).
    static std::unique_ptr<TFormulaList> Create(const std::string& file_name);
    static std::unique_ptr<TFormulaList> CreateDefault() { return Create(kDefaultFormulasFile); }

    // Replaces the items by the file's. A missing file gives an empty list
    // silently; an unreadable one the message "Unable to open formulas
    // file: "<path>"" and an empty list. Elements without a caption or a
    // clause text are skipped.
    void LoadFromFile();
    // Writes the list through a new file that then replaces the old one;
    // throws with a message when the file cannot be written (or an unreadable
    // file could not be kept first), and the old file is then left whole.
    void SaveToFile();
    void WriteFormulasNode(pugi::xml_node parent) const;

    const std::string& Path() const { return path_; }
    int Count() const { return static_cast<int>(items_.size()); }
    const TFormulaItem& Item(int index) const { return *items_.at(static_cast<size_t>(index)); }
    void Add(TFormulaItem item);
    void Clear() { items_.clear(); }

    // Empty text or false for an index outside the list.
    std::string GetCaption(int index) const;
    std::string GetMenuGroup(int index) const;
    std::string GetHint(int index) const;
    std::string GetSyntaxFormula(int index) const;
    std::string GetComment(int index) const;
    // Replaces an item's clause text; nothing for an index outside the list.
    void SetSyntaxFormula(int index, std::string syntax_formula);
    bool GetCompleteBarOnly(int index) const;
    bool GetHasBHLOption(int index) const;

    // The first item whose group and caption equal these without regard to case; -1 when none.
    int IndexOfFormula(const std::string& menu_group, const std::string& caption) const;
    // Each distinct trimmed group in list order, the empty one as "<Not Grouped>".
    void GetGroups(std::vector<std::string>& groups) const;
    // The captions of the group's items ("<Not Grouped>": the empty group), with their indexes.
    void GetGroupFormulas(TFormulaCaptions& captions, const std::string& menu_group) const;
    // Removes every item of the group, from the last to the first.
    void DeleteGroup(const std::string& menu_group);

private:
    bool InGroup(int index, const std::string& menu_group) const;
    // Copies an unreadable file beside itself before the first save over it.
    void KeepUnreadableFile();

    std::string path_;
    std::vector<std::unique_ptr<TFormulaItem>> items_;
    bool keep_before_save_ = false;
};
